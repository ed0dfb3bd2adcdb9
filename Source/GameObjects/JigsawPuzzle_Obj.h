#pragma once

// One piece of a jigsaw puzzle laid out in a level. Pieces are dragged within the puzzle's area;
// a piece dropped beside a neighbour in the right relative place snaps to it, and from then on the
// joined pieces move as one group. In rotation mode a click turns a piece and its group by a
// quarter turn. The puzzle is done when all pieces form one group; a skip solves it by moving the
// pieces into place one neighbour after another, starting from a named piece.

#include "GameObjects/GameObject.h"
#include "GameObjects/JigsawPuzzleInfo.h"

#include "vorn/core/Subscriber.h"
#include "vorn/core/TPoint.h"

#include <memory>

class JigsawPuzzle_Obj : public GameObject, public Zeth::Subscriber<GameEvent_SkipPoint> {
public:
    // A piece that fits beside this one.
    struct Neighbour {
        // Qualified with the level's name.
        nstd::string name;
        // The neighbour's position minus this piece's, both unturned.
        Quodle::TPoint<int> offset { 0, 0 };
        bool joined = false;
    };

    JigsawPuzzle_Obj();
    ~JigsawPuzzle_Obj() override;

    bool HitTest(const TVector2<float>& point) const override;
    void ReleaseResources() override;
    bool LoadFromXml(VFS::IOArchive& archive, GameObjectLevel& level) override;
    void SetSceneObject(const Object_ContainerPtr& sceneObject) override;
    void InitInLevel(GameObjectLevel& level) override;
    void Update(float dt) override;
    void SaveProgress(Progress& progress) const override;
    void LoadProgress(const Progress& progress) override;
    void ReadParams(VFS::IOArchive& archive) override;

    bool OnMouseUp(GameObj_SelectionManager& manager, int button) override;
    void DragTo(const TVector2<float>& point, const TVector2<float>& delta) override;
    SelectMode GetSelectMode() const override { return kTakenInHand; }

    using GameObject::OnEvent;
    void OnEvent(GameEvent_SkipPoint& event) override;

    // Snaps to every neighbour that lies within the puzzle's "delta"; true when one was joined.
    bool TryJoin(GameObj_SelectionManager& manager);
    void Rotate(float degrees);
    void RotationStep(float dt);
    // All pieces form one group, or the auto-solve has placed them all (which it then forgets).
    bool IsComplete();
    void AutoSolve();
    void AutoSolveNeighbours();
    void MoveGroup(float dx, float dy);
    // Joins the groups of this piece and the other; a static piece makes the whole group static.
    void MergeGroups(JigsawPuzzle_Obj& other);
    bool IsInGroup(const JigsawPuzzle_Obj& piece) const;
    // The other pieces joined to this one, directly or through others.
    vorn::vector<JigsawPuzzle_Obj*> GetGroup() const;
    Zeth::SGxNodePtr GetPictureNode() const;
    Quodle::TPoint<int> GetNeighbourOffset(const nstd::string& name) const;
    void MarkJoined(const nstd::string& name);
    void UpdateDepth();
    bool IsInPuzzleRect(int x, int y) const;
    static bool AnglesMatch(const JigsawPuzzle_Obj& p, const JigsawPuzzle_Obj& q);
    static bool HasReachedTarget(const Vector3& position, const Vector3& target, const TVector2<float>& direction);

    const vorn::vector<Neighbour>& GetNeighbours() const { return mNeighbours; }
    bool IsStatic() const { return mStatic; }
    bool IsRotating() const { return mRotating; }
    bool IsAutoMoving() const { return mAutoMoving; }

    // Shared by every piece of the program: the pointer moved during the current press.
    static bool sMoved;

private:
    // The pieces joined into one group, this one among them.
    struct Group {
        vorn::vector<JigsawPuzzle_Obj*> pieces;
    };

    bool IsRotationMode() const { return mInfo && mInfo->rotation; }
    JigsawPuzzle_Obj* FindPiece(GameObj_SelectionManager& manager, const nstd::string& name) const;
    // Leaves its group for a group of its own.
    void LeaveGroup();
    // One group of this piece's and the other's.
    void Unite(JigsawPuzzle_Obj& other);
    // Heads for the target: turns upright first, or starts moving.
    void StartAutoSolve(const Vector3& target);
    // Where a turning piece ends.
    Vector3 RotationEnd() const;

    vorn::vector<Neighbour> mNeighbours;
    bool mStatic = false;
    bool mAutoMoving = false;
    bool mAutoSolveMark = false;
    Vector3 mTarget;
    TVector2<float> mDirection { 0.0f, 0.0f };
    std::shared_ptr<Group> mJoined;
    mutable Zeth::SGxNodePtr mPicture;
    Vector3 mRotationCentre;
    Vector3 mRotationStart;
    bool mRotating = false;
    float mTargetAngle = 0.0f;
    boost::intrusive_ptr<JigsawPuzzleInfo> mInfo;
};
