#pragma once

// A second look of an object: what an apply or capture object shows while it is in hand, or what a
// capture object shows over the object it holds. It is the object file under its path when there
// is one, else the picture of that path, and it fades through a visibility node.

#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/core/String.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"

class StringTable;

class HeldView {
public:
    // The path without its ending; a picture stands at picturePos. Texts of an object file are
    // filled from the table when there is one. A path that gives neither leaves the view empty.
    void Load(const nstd::string& path, const TVector2<float>& picturePos, const StringTable* table);
    void Release();

    explicit operator bool() const { return mNode != nullptr; }
    const boost::intrusive_ptr<Zeth::SGxVisibility>& Node() const { return mNode; }
    bool IsPicture() const { return mPicture != nullptr; }
    void SetVisibility(float value);
    // The picture's place, or the object file's first position node; (0, 0, 0) without either.
    Vector3 GetPosition() const;
    // Moves the picture, or the object file's first position node.
    void MoveTo(const Vector3& position);
    // The picture's size, or the object file's "GameObjectSize".
    Quodle::TPoint<int> GetSize() const;

private:
    boost::intrusive_ptr<Zeth::SGxVisibility> mNode;
    boost::intrusive_ptr<Zeth::SGxSprite> mPicture;
    boost::intrusive_ptr<Zeth::SGxPosition> mPosition;
    Quodle::TPoint<int> mObjectSize { 0, 0 };
};

// A rectangle of that size centred on the point.
Quodle::TRect<int> CentredRect(const Vector3& centre, const Quodle::TPoint<int>& size);
