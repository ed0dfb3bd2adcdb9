/*
 * Gives an object a second look that can be shown, hidden, moved and measured, whether it came
 * from an object file or a plain picture. Load picks one of the two sources, and the other methods
 * branch on which pointer was filled: mPicture for a picture, mPosition and mObjectSize for an
 * object file. Both hang under one visibility node, which is what tells a loaded view from an
 * empty one.
 */
#include "GameObjects/HeldView.h"

#include "Game/LoadTextedObject.h"
#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxUserProps.h"

void HeldView::Load(const nstd::string& path, const TVector2<float>& picturePos, const StringTable* table)
{
    Release();
    if (Zeth::SGxNodePtr tree = LoadTextedObject(path + ".obj.xml", table)) {
        Zeth::SGxFindVisitorT<Zeth::SGxPosition> position;
        tree->accept(position);
        mPosition = position.found;
        Zeth::SGxFindVisitorT<Zeth::SGxUserProps> props;
        tree->accept(props);
        if (props.found) {
            if (const auto* size = props.found->properties.GetValue<Quodle::TPoint<int>>("GameObjectSize"))
                mObjectSize = *size;
        }
        // Starts at 0, so the view stays unseen until SetVisibility raises it.
        mNode = new Zeth::SGxVisibility(tree, 0.0f);
        return;
    }
    if (boost::intrusive_ptr<Quodle::Image> image = Quodle::Image::Get(path)) {
        mPicture = new Zeth::SGxSprite(image);
        mPicture->position = { picturePos.x, picturePos.y, 0.0f };
        mNode = new Zeth::SGxVisibility(mPicture, 0.0f);
    }
}

void HeldView::Release()
{
    mNode = nullptr;
    mPicture = nullptr;
    mPosition = nullptr;
    mObjectSize = { 0, 0 };
}

void HeldView::SetVisibility(float value)
{
    if (mNode)
        mNode->value = value;
}

Vector3 HeldView::GetPosition() const
{
    if (mPicture)
        return mPicture->position;
    return mPosition ? mPosition->value : Vector3 {};
}

void HeldView::MoveTo(const Vector3& position)
{
    if (mPicture)
        mPicture->position = position;
    else if (mPosition)
        mPosition->value = position;
}

Quodle::TPoint<int> HeldView::GetSize() const
{
    if (mPicture)
        return { mPicture->image->mWidth, mPicture->image->mHeight };
    return mObjectSize;
}

Quodle::TRect<int> CentredRect(const Vector3& centre, const Quodle::TPoint<int>& size)
{
    // Halves are cut to whole numbers: centre (100.7, 50) and size 31 x 20 give the corner (85,
    // 40).
    return { static_cast<int>(centre.x) - size.mX / 2, static_cast<int>(centre.y) - size.mY / 2, size.mX, size.mY };
}
