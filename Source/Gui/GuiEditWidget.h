#pragma once

// The name field of the new-profile window: the text centred in the field between two arrow
// pictures, over a background of its own colour.

#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/widgets/EditWidget.h"

namespace VFS {
class IOArchive;
}

class GuiEditWidget : public Quodle::EditWidget {
public:
    GuiEditWidget(int id, Quodle::EditListener* listener);

    // The "Edit" element: font, rect, colours, maximum characters and the arrow pictures.
    void Load(VFS::IOArchive& archive);

    void Draw(Quodle::Graphics& g) override;

private:
    boost::intrusive_ptr<Quodle::Image> mLeftArrow;
    boost::intrusive_ptr<Quodle::Image> mRightArrow;
};
