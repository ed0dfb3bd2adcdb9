#include "content/ContentFuzzEntries.h"

#include "content/ServedFolder.h"
#include "game/LevelPlayThrough.h"

#include "Game/Diary/Diary.h"
#include "Game/LevelFile.h"
#include "Game/LocationDesc.h"
#include "Game/NewBeltPackWidget.h"
#include "Game/NewTaskList.h"
#include "GameObjects/SGxObjContainer.h"
#include "Gui/GuiWidget.h"
#include "Settings/GameTunables.h"
#include "Settings/Settings.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/SGxNodeIO.h"
#include "vorn/core/Debug.h"
#include "vorn/vfs/Vfs.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace content_testing {

namespace {

// A fault the reader let through: the run stops here, with the input that caused it.
void Require(bool holds)
{
    if (!holds)
        std::abort();
}

void RequireTimes(const DifficultyTriple& triple)
{
    for (float value : triple.values)
        Require(std::isfinite(value) && value >= 0.0f);
}

// The widget on a screen: the pointer moved and pressed over it, and the screen drawn.
void OnScreen(Quodle::Widget& widget)
{
    Quodle::WidgetManager screen;
    screen.Resize({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 });
    screen.AddWidget(&widget);
    for (const int at : { 0, 300, 512, 1023 }) {
        screen.MouseDrag(at, at * 3 / 4);
        screen.MouseDown(at, at * 3 / 4, 1);
        screen.MouseUp(at, at * 3 / 4, 1);
    }
    Quodle::Graphics g;
    screen.DrawScreen(g);
    screen.RemoveWidget(&widget);
}

struct NoMenuAnswers : Gui_MenuParent {
    void OnMenu(const nstd::string&) override { }
};

} // namespace

void FuzzSettings(const std::uint8_t* data, std::size_t size)
{
    Serve("locations/Settings.xml", data, size);
    GameTunables& t = gGameTunables;
    t = GameTunables();
    t.Load("./locations/Settings.xml");
    for (const DifficultyTriple* triple :
        { &t.HintFillUpTime, &t.HintTimeStep, &t.HintFillUpTimeISPY, &t.HintTimeStepISPY,
            &t.SkipPuzzleFillUpTime, &t.SkipPuzzleTimeStep, &t.FirstTipTime, &t.TipTime, &t.TipTimeStep })
        RequireTimes(*triple);
    for (float time : { t.AmbientTrackStartDelay, t.AmbientTrackPause, t.FadeInPeriod, t.FadeOutPeriod,
             t.TransitionLevelTime })
        Require(std::isfinite(time) && time >= 0.0f);
    for (float value : { t.HintRadius, t.CircleSpeed, t.PanaramaCoefficient, t.TransitionScalePivate,
             t.VolumeAmbientPuzzle })
        Require(std::isfinite(value));
}

void FuzzGameStructure(const std::uint8_t* data, std::size_t size)
{
    Serve("locations/GameStructure.xml", data, size);
    Settings settings;
    settings.Load("./locations/");
    for (const vorn::vector<StructureEntry>* list : { &settings.Normal(), &settings.Extra() }) {
        for (const StructureEntry& entry : *list)
            settings.FindLocation(entry.path);
    }
}

void FuzzLocation(const std::uint8_t* data, std::size_t size)
{
    Serve("locations/Fuzz/Location.xml", data, size);
    LocationDesc desc;
    desc.Load("./locations/", "Fuzz");
}

void FuzzObjectFile(const std::uint8_t* data, std::size_t size)
{
    constexpr const char* kFile = "locations/Manor/Fuzz/object.obj.xml";
    Serve(kFile, data, size);
    std::shared_ptr<std::istream> input = vorn::vfs::OpenStream(kFile);
    if (!input)
        return;
    VFS::LoaderXml archive(*input, kFile);
    Zeth::SGxNodePtr picture;
    VFS::LoadObjectDocument(archive, picture, nullptr);
    archive.ResetSection();
    game_testing::TestLevel level("Fuzz");
    VFS::ArchiveSection root(archive);
    root.EnterNext();
    if (root)
        CreateGameObject(archive, level);
    if (picture) {
        for (const GameObjectPtr& object : level.objects)
            object->SetSceneObject(new SGxObjContainer(picture));
    }
    game_testing::PlayThrough(level);
}

void FuzzTaskList(const std::uint8_t* data, std::size_t size)
{
    Serve("locations/Fuzz/TaskList.xml", data, size);
    NewTaskList list;
    list.LoadTaskList("./locations", "Fuzz");
}

void FuzzDiary(const std::uint8_t* data, std::size_t size)
{
    Serve("locations/!Diary/Diary.xml", data, size);
    boost::intrusive_ptr<Diary> diary(new Diary(nullptr, nullptr));
    OnScreen(*diary);
}

void FuzzBeltPack(const std::uint8_t* data, std::size_t size)
{
    Serve("locations/!BeltPack/BeltPack.xml", data, size);
    boost::intrusive_ptr<NewBeltPackWidget> bar(new NewBeltPackWidget("Fuzz"));
    for (int i = 0; i < 10; ++i)
        bar->UpdateF(10.0f);
    OnScreen(*bar);
}

void FuzzWindow(const std::uint8_t* data, std::size_t size)
{
    Serve("guis/fuzz/window.xml", data, size);
    NoMenuAnswers owner;
    boost::intrusive_ptr<GuiWidget> window(new GuiWidget(&owner));
    window->LoadFromXml("guis/fuzz/window.xml");
    for (int i = 0; i < 10; ++i)
        window->UpdateF(10.0f);
    OnScreen(*window);
}

} // namespace content_testing
