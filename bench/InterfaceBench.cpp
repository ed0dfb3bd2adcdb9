// The in-game interface's costly steps, each against a peer in the same run:
//   JustifiedLayout: 2 KB of coloured text wrapped to 400 pixels and justified (the dialog bar's
//     choices and the information windows lay their text out so), against EngineWordWrap, the
//     graphics context's own word wrapper measuring the same text to the same width.
//     "us_per_layout" should stay under 200.
//   HudFrame: a location frame under the heads-up display with a full hidden-object list at its bar
//     and five particle systems of the list running, against LevelFrame, the same board drawn
//     without its display.
//   PhotoCapture: the camera's frame that takes a photo of a location-sized scene (the photo and
//     its thumbnail composed on the software device and both written as PNG files), against
//     SceneFrame, the same scene drawn into the screen. "ms_per_capture" should stay under 30.

#include "game/interface/HudLocation.h"
#include "support/TempDir.h"
#include "tools/content/FontRenderer.h"

#include "Game/CISpyObjList.h"
#include "Game/ColoredText.h"
#include "Game/Game_Board.h"
#include "Game/Gui_Board.h"
#include "Game/HOG_Bar.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "Game/Photo.h"
#include "GameApp.h"
#include "LocationLoadProgress.h"
#include "Profile/ProfileManager.h"

#include "compat/d3d8/AdapterSettings.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxWidgetBase.h"
#include "vorn/vfs/Vfs.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// A font of table advances with a few kerning pairs, as a bitmap font measures.
class TableFont : public Quodle::Font {
public:
    TableFont()
    {
        for (int c = 0; c < 256; ++c)
            mAdvance[c] = 5 + c % 5;
        mAdvance[' '] = 4;
        mHeight = 16;
        mAscent = 12;
    }
    boost::intrusive_ptr<Quodle::Font> Duplicate() const override { return new TableFont(*this); }
    int CharWidthKern(int c, int previous) override
    {
        const int kern = (previous == 'A' && c == 'V') || (previous == 'T' && c == 'o') ? -1 : 0;
        return mAdvance[static_cast<unsigned char>(c)] + kern;
    }
    void DrawString(vorn::Render&, const char*, int, const Quodle::TPoint<int>&) override { }

private:
    std::array<int, 256> mAdvance {};
};

std::string TwoKilobytes()
{
    const char* words[] = { "The", "AVENUE", "lantern", "moss", "^FF8040^burns", "low^oldclr^", "over", "Tomas's",
        "door;", "a", "key", "turns", "twice", "in", "the", "^^", "lock" };
    std::string text;
    for (int i = 0; text.size() < 2048; ++i) {
        text += words[i % 17];
        text += (i % 97 == 96) ? "\\n" : " ";
    }
    return text;
}

double gEngineWrapNanoseconds = 0.0;

double Nanoseconds(std::chrono::steady_clock::duration elapsed, benchmark::State& state)
{
    return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());
}

void EngineWordWrap(benchmark::State& state)
{
    TableFont font;
    const std::string text = TwoKilobytes();
    Quodle::Graphics g;
    g.SetFont(&font);
    Quodle::TRect<int> out;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        g.DrawStringWithTransform(out, text.c_str(), static_cast<int>(text.size()), { 0, 0 },
            Zeth::Color(255, 255, 255, 255), Quodle::Graphics::kMeasureOnly | Quodle::Graphics::kLineTop | 1, 400,
            Transform2D(), -1);
        benchmark::DoNotOptimize(out);
    }
    gEngineWrapNanoseconds = Nanoseconds(std::chrono::steady_clock::now() - start, state);
}

void JustifiedLayout(benchmark::State& state)
{
    TableFont font;
    const nstd::string text = TwoKilobytes().c_str();
    Quodle::TRect<int> box;
    ColoredLines lines;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        LayoutColoredText(text, &font, 400.0f, kAlignJustified, box, lines);
        benchmark::DoNotOptimize(lines);
    }
    const double ours = Nanoseconds(std::chrono::steady_clock::now() - start, state);
    state.counters["us_per_layout"] = ours / 1000.0;
    if (gEngineWrapNanoseconds > 0.0)
        state.counters["x_of_engine_wrap"] = ours / gEngineWrapNanoseconds;
}

// A location: a full-screen backdrop and 200 sprites over it.
struct Location {
    std::vector<boost::intrusive_ptr<Quodle::MemoryImage>> images;
    boost::intrusive_ptr<Zeth::SGxVecGroup> scene { new Zeth::SGxVecGroup };

    static boost::intrusive_ptr<Quodle::MemoryImage> Picture(int width, int height, std::uint32_t seed)
    {
        boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
        image->SetSize(width, height, Quodle::Image::PFxRGBA);
        auto* bits = static_cast<std::uint32_t*>(image->GetBits(false));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bits[y * width + x] = 0xFF000000u | ((x * 7 + seed) & 0xFF) << 16 | ((y * 5 + seed) & 0xFF) << 8
                    | ((x ^ y) & 0xFF);
        return image;
    }

    Location()
    {
        images.push_back(Picture(1024, 768, 0));
        scene->AddChild(new Zeth::SGxPosition(Vector3 { 512.0f, 384.0f, 100.0f },
            Zeth::SGxNodePtr(new Zeth::SGxSprite(boost::intrusive_ptr<Quodle::Image>(images[0])))));
        for (int i = 0; i < 4; ++i)
            images.push_back(Picture(48, 48, static_cast<std::uint32_t>(40 * i)));
        for (int i = 0; i < 200; ++i) {
            const Vector3 at { static_cast<float>(i * 37 % 1000 + 12), static_cast<float>(i * 53 % 740 + 14),
                static_cast<float>(i % 50) };
            scene->AddChild(new Zeth::SGxPosition(at,
                Zeth::SGxNodePtr(new Zeth::SGxSprite(boost::intrusive_ptr<Quodle::Image>(images[1 + i % 4])))));
        }
    }
};

struct Holder : Zeth::SGxWidgetBase { };

// The application object that the camera draws through, on a headless software device.
struct Camera {
    GameApp app;
    Quodle::D3DInterface render { nullptr };
    testing_support::TempDir folder;
    std::unique_ptr<Photo> photo;

    Camera()
    {
        compat::d3d8::ResetAdapter();
        compat::d3d8::Adapter().waitForVSync = false;
        compat::d3d8::Adapter().desktop = { 1024, 768, 60, D3DFMT_X8R8G8B8 };
        render.Init(nullptr, 1024, 768, true, nullptr);
        app.mRender = &render;
        auto settings = std::make_shared<PhotoSettings>();
        settings->photoFolder = vorn::Path(folder.path().string().c_str(), true);
        settings->thumbFolder = settings->photoFolder / "thumbs";
        photo = std::make_unique<Photo>(settings);
    }
    ~Camera()
    {
        photo.reset();
        app.mRender = nullptr;
    }
};

double gSceneFrameNanoseconds = 0.0;

void SceneFrame(benchmark::State& state)
{
    Camera camera;
    Location location;
    Holder holder;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        camera.render.BeginScene(nullptr, 0xFF000000u);
        Quodle::Graphics graphics(&camera.render);
        Zeth::DrawNodeTree(holder, &graphics, location.scene.get());
        camera.render.EndScene(nullptr);
    }
    gSceneFrameNanoseconds = Nanoseconds(std::chrono::steady_clock::now() - start, state);
}

void PhotoCapture(benchmark::State& state)
{
    Camera camera;
    Location location;
    double capturing = 0.0;
    int taken = 0;
    for (auto _ : state) {
        // The album keeps one photo of a place: each round photographs another.
        camera.photo->TakeScenePhoto(nstd::string(std::to_string(++taken).c_str()), location.scene, nullptr);
        const auto start = std::chrono::steady_clock::now();
        camera.photo->Update(0.1f);
        capturing += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        camera.photo->Update(0.3f);
        camera.photo->FinishShowing();
        camera.photo->Update(0.6f);
        state.ResumeTiming();
    }
    const double ours = capturing / static_cast<double>(state.iterations());
    state.counters["ms_per_capture"] = ours / 1e6;
    if (gSceneFrameNanoseconds > 0.0)
        state.counters["x_of_scene_frame"] = ours / gSceneFrameNanoseconds;
}

// The location of the display's tests, played: its data written and mounted, the resources with a
// font rendered from DejaVu Sans under every font id the interface asks for, the board built and on
// the screen, the bar at its list, and five running particle systems in the list.
struct PlayedLocation {
    testing_support::TempDir data;
    Camera camera;
    LocationLoadProgress progress;
    boost::intrusive_ptr<Game_Board> board;

    static void Write(const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    PlayedLocation()
    {
        game_testing::WriteHudLocation([this](const std::string& file, const std::string& text) { Write(data / file, text); });
        const content::RenderedFont font
            = content::RenderFont(content::FontStyle {}, "/usr/share/fonts/truetype/dejavu", "list.png");
        Write(data / "fonts/list.txt", font.descriptor);
        Write(data / "fonts/list.png", font.picture);
        std::string manifest = "<ResourceManifest><Resources id=\"Init\">";
        for (const char* id : { "FONT_DIALOG", "FONT_SPY_OBJ_LIST", "FONT_LOCATION_END", "FONT_STAGE_COMPLETE_SKIP" })
            manifest += std::string("<Font id=\"") + id + "\" path=\"fonts/list.txt\"/>";
        Write(data / "properties/resources.xml", manifest + "</Resources></ResourceManifest>");
        vorn::vfs::CreateMountTable();
        vorn::vfs::MountDirFolder(data.path().string().c_str());
        Quodle::LinkShellResourceKinds();
        Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
        Quodle::ResourceManager::ParseContext context;
        resources->ParseResourceFile("properties\\resources.xml", context);
        Quodle::ResourceManager::LoadingCursor cursor;
        resources->LoadGroup("Init", cursor);
        camera.app.LoadLocationList();
        ProfileManager::Create("Profiles.xml");
        ProfileManager::Instance()->EditCurrentProfile().mGameState.Mode = GameState::kNormalPlay;
        board = new Game_Board;
        board->LoadLocation("Manor", progress);
        board->Resize(0, 0, 1024, 768);
        Quodle::WidgetManager::Instance()->AddWidget(board.get());
        board->mHogBar->SetCaption(true, "Hall");
        Level_Board* hall = board->mLocationBoard->GetActiveLevel();
        if (hall) {
            // The list as the level makes it when it is restored.
            hall->spyList = new CISpyObjList;
            hall->spyList->LoadISpyXml(*hall, hall->GetLevelFolder(), "Manor");
            hall->spyList->FillSlots();
            std::istringstream input("<ParticleSystem><Params EmitTime='-1' Rate='100' ParticleLifeTime='1' "
                                     "Speed='40' DirectionSpreadAngle='60' Size='2' StartColor='255 200 120 255' "
                                     "EndColor='120 120 120 0'/></ParticleSystem>");
            VFS::LoaderXml archive(input, "trail.xml");
            Zeth::particle_system_desc desc;
            VFS::SerializeParticleSystem(archive, desc);
            const Zeth::particle_system_definition trail(desc);
            for (int i = 0; i < 5; ++i)
                hall->spyList->GetParticleManager()->AddChild(
                    new Zeth::SGxPSys(trail, { 150.0f + 180.0f * static_cast<float>(i), 690.0f }, -200.0f));
        }
        // Past the board's fade-in, with the bar at the list and the particles running.
        for (int i = 0; i < 30; ++i)
            Quodle::WidgetManager::Instance()->UpdateFrameF(10.0f);
    }
    ~PlayedLocation()
    {
        Quodle::WidgetManager::Instance()->RemoveAllWidgets(false, true);
        board.reset();
        ProfileManager::Destroy();
        vorn::vfs::DestroyMountTable();
    }

    void Frame()
    {
        Quodle::WidgetManager::Instance()->UpdateFrameF(1.6f);
        camera.render.BeginScene(nullptr, 0xFF000000u);
        {
            Quodle::Graphics graphics(&camera.render);
            Quodle::WidgetManager::Instance()->DrawScreen(graphics);
        }
        camera.render.EndScene(nullptr);
    }
};

double gLevelFrameNanoseconds = 0.0;

void LevelFrame(benchmark::State& state)
{
    PlayedLocation location;
    location.board->RemoveWidget(location.board->mGuiBoard.get());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        location.Frame();
    gLevelFrameNanoseconds = Nanoseconds(std::chrono::steady_clock::now() - start, state);
}

void HudFrame(benchmark::State& state)
{
    PlayedLocation location;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        location.Frame();
    const double ours = Nanoseconds(std::chrono::steady_clock::now() - start, state);
    state.counters["ms_per_frame"] = ours / 1e6;
    if (gLevelFrameNanoseconds > 0.0)
        state.counters["x_of_level_frame"] = ours / gLevelFrameNanoseconds;
}

} // namespace

BENCHMARK(EngineWordWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK(JustifiedLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(HudFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PhotoCapture)->Unit(benchmark::kMillisecond);
