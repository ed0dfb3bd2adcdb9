#pragma once

// An invisible hot spot over a scene that someone else draws: its mouse events and activation
// play the anima and sound entries named after them, and a release hands its command to its
// parent.

#include "gamelib/BaseAnimaSoundable.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/String.h"

namespace VFS {
class IOArchive;
}

class VirtualButtonParent {
public:
    virtual void OnCommand(const nstd::string& command) = 0;

protected:
    ~VirtualButtonParent() = default;
};

class VirtualButton : public Zeth::SGxWidget<Quodle::Widget>, public BaseAnimaSoundable {
public:
    VirtualButton(const nstd::string& name, const nstd::string& command, VirtualButtonParent* parent);

    // The current element: "rect" (centre and size; 100 100 100 100 when missing or unreadable)
    // and the anima and sound entries.
    virtual void LoadFromXml(VFS::IOArchive& archive);
    void Activate() { PlayByName("Activate"); }
    void Deactivate() { PlayByName("Deactivate"); }

    const nstd::string& Name() const { return mName; }
    const nstd::string& Command() const { return mCommand; }

    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    bool IsPointVisible(int x, int y) override;

private:
    VirtualButtonParent* mParent;
    nstd::string mName;
    nstd::string mCommand;
};
