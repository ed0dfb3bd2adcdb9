#pragma once

// What hears about images: the texture manager above all, which drops a texture when its image
// dies or is invalidated. A listener hears either one image (Attach to that image) or every image
// (Quodle::Image::AttachGlobalListener). Every notification does nothing unless overridden.

#include "vorn/_quodle/image/Listener.h"

namespace Quodle {

class Image;

class ImageListener : public vorn::Listener<ImageListener> {
public:
    ~ImageListener() override = default;

    virtual void OnCreated(Image*) { }
    virtual void OnChanged(Image*) { }
    virtual void OnDestroyed(Image*) { }
    virtual void OnInvalidated(Image*) { }
};

} // namespace Quodle
