#pragma once

// An animated value: a function of its control's local time. An anima belongs to at most one
// control (whose list holds a reference to it) and at most one animator (whose list does not).

#include "vorn/_zeth/anim/ClampMode.h"
#include "vorn/core/DLinked.h"
#include "vorn/core/GCRefable.h"

#include <boost/intrusive_ptr.hpp>

#include <typeinfo>

namespace VFS {
class IOArchive;
} // namespace VFS

namespace Zeth {

class AnimaControl;
class AbstractAnimator;

class AbstractAnima : public GCRefable, public DLinked<AbstractAnima, 0>, public DLinked<AbstractAnima, 1> {
public:
    using ControlLink = DLinked<AbstractAnima, 0>;
    using AnimatorLink = DLinked<AbstractAnima, 1>;

    AbstractAnima() = default;
    // Leaves its animator's list.
    ~AbstractAnima() override;
    AbstractAnima(const AbstractAnima&) = delete;
    AbstractAnima& operator=(const AbstractAnima&) = delete;

    // Whether the anima yields values of that type.
    virtual bool IsValueType(const std::type_info& type) const = 0;
    // Writes the value into out, which holds a value of the anima's type.
    virtual void ValueUntyped(void* out) = 0;
    virtual bool LoadKeys(VFS::IOArchive& archive) = 0;
    // Returns the previous control.
    virtual AnimaControl* SetControl(AnimaControl* control);
    // Animas cannot be copied: reports and returns nothing.
    virtual boost::intrusive_ptr<AbstractAnima> CopyHandle();

    // The time mapping, then the keys.
    bool Load(VFS::IOArchive& archive);
    void MarkChanged();
    void Tick(float step);

    AnimaControl* control = nullptr;
    AbstractAnimator* animator = nullptr;
    float begin = 0.0f;
    float end = 0.0f;
    ClampMode modeBefore = ClampMode::kConst;
    ClampMode modeAfter = ClampMode::kConst;
    bool changed = false;
};

// An anima of values of type T.
template <class T> class AnimaOf : public AbstractAnima {
public:
    using value_type = T;

    bool IsValueType(const std::type_info& type) const override { return type == typeid(T); }
    void ValueUntyped(void* out) override { Value(*static_cast<T*>(out)); }
    virtual void Value(T& out) = 0;
};

} // namespace Zeth
