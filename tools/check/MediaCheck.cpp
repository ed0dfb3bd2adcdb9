#include "tools/check/MediaCheck.h"

#include "tools/check/Findings.h"

#include "compat/bass/SoundFile.h"
#include "vorn/_quodle/font/FontData.h"
#include "vorn/_quodle/font/FontDataLoader.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_quodle/image/JPGStream.h"
#include "vorn/_quodle/image/OggTheoraStream.h"
#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/core/CaseCompare.h"
#include "vorn/sound/SoundFileCheck.h"
#include "vorn/vfs/Vfs.h"

#include <sstream>
#include <vector>

namespace content {

namespace {

// A fault of a media file: what does not work and, in the check's words, why. Where the loader
// said why itself while the check ran it, its words take the place of the check's why.
struct Fault {
    std::string what;
    std::string why;

    explicit operator bool() const { return !what.empty(); }
};

void ReportFault(const std::string& file, const Fault& fault)
{
    const std::vector<std::string> heard = TakeHeard();
    if (!heard.empty())
        Report(file, fault.what + ": " + AboutFile(heard.front(), file));
    else
        Report(file, fault.why.empty() ? fault.what : fault.what + " (" + fault.why + ")");
}

// Whether the pixels decode: a picture must decode whole, not only its header.
Fault PixelFault(Quodle::Image::Stream& stream, const std::string& kind)
{
    Quodle::Image::StreamInfo info;
    stream.GetInfo(info, nullptr);
    if (info.width <= 0 || info.height <= 0 || info.width > 4096 || info.height > 4096)
        return { kind + " picture: it has no usable size", std::to_string(info.width) + " x " + std::to_string(info.height) };
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height));
    if (!stream.Read(nullptr, pixels.data(), Quodle::Image::PFxRGBA))
        return { kind + " picture: its pixels do not decode", "the file is cut short or damaged" };
    const auto* jpeg = dynamic_cast<const ImageLib::JPGStream*>(&stream);
    if (jpeg && jpeg->EndedEarly())
        return { kind + " picture: it decodes only in part", "it is cut short; libjpeg: Premature end of JPEG file" };
    return {};
}

Fault VideoFault(int code)
{
    switch (code) {
    case ImageLib::OggTheoraStream::kNoVideo:
        return { "video: no Ogg Theora track", "the file is damaged or no video" };
    case ImageLib::OggTheoraStream::kBrokenHeaders:
        return { "video: its track loses data within its headers", "" };
    case ImageLib::OggTheoraStream::kBadHeader:
        return { "video: a header of its Theora track is refused", "" };
    case ImageLib::OggTheoraStream::kEndInHeaders:
        return { "video: it is cut short", "it ends within its headers" };
    case ImageLib::OggTheoraStream::kTooLarge:
        return { "video: its frames are larger than a picture may be", "" };
    default:
        return {};
    }
}

Fault Undecodable(const std::string& what, int error)
{
    return { what + "no Ogg Vorbis or WAVE that decodes",
        error == BASS_ERROR_FORMAT ? "a sample format that is not played: more than two channels, or not 8- or 16-bit PCM"
                                   : "the file is damaged, or another kind of file" };
}

// Music plays as a stream, decoded piece by piece to its end.
Fault MusicFault(const std::string& bytes, std::uint64_t& frames)
{
    int error = 0;
    std::unique_ptr<compat::bass::StreamDecoder> decoder
        = compat::bass::OpenStreamDecoder(compat::bass::MakeMemorySource(bytes.data(), bytes.size()), error);
    if (!decoder)
        return Undecodable("music: ", error);
    constexpr int kFrames = 4096;
    std::vector<float> pcm(static_cast<std::size_t>(kFrames * decoder->Channels()));
    for (int read = 0; (read = decoder->Read(pcm.data(), kFrames)) != 0; frames += static_cast<std::uint64_t>(read)) {
        if (read < 0)
            return { "music: its data does not decode after " + std::to_string(frames) + " samples", "damaged" };
    }
    return {};
}

// Effects and voices are decoded whole when their sample loads.
Fault EffectFault(const std::string& bytes, std::uint64_t& frames)
{
    int error = 0;
    std::unique_ptr<compat::bass::ByteSource> source = compat::bass::MakeMemorySource(bytes.data(), bytes.size());
    std::shared_ptr<const compat::bass::PcmData> pcm = compat::bass::DecodeWholeFile(*source, error);
    if (!pcm)
        return Undecodable("sound: ", error);
    frames = pcm->Frames();
    return {};
}

// Reports the descriptor's own message, which the font's loader keeps quiet about.
class FontCheck : public Quodle::FontDataLoader {
public:
    explicit FontCheck(Quodle::FontData& data)
        : FontDataLoader(data)
    {
    }
    nstd::string mMessage;

protected:
    void Error(const nstd::string& message) override
    {
        if (mMessage.empty())
            mMessage = message;
    }
};

} // namespace

void CheckPicture(const std::string& file)
{
    const std::size_t dot = file.rfind('.');
    const std::string base = file.substr(0, dot);
    const std::string extension = file.substr(dot + 1);
    const std::string kind = vorn::EqualsNoCase(extension.c_str(), "png") ? "PNG" : "JPEG";
    // A mask gives its picture's alpha: it is opened as the game opens it beside its picture.
    const bool mask = !base.empty() && base.back() == '_';
    const unsigned flags = mask ? ImageLib::kDeliverAlpha : ImageLib::kDeliverAlpha | ImageLib::kDeliverColour;
    TakeHeard();
    boost::intrusive_ptr<Quodle::Image::Stream> stream
        = ImageLib::ResolveImageFile(vorn::Path(base.c_str()), extension.c_str(), flags);
    if (!stream) {
        ReportFault(file, { kind + " picture: its header does not read", "the file is damaged, cut short or of no size" });
        return;
    }
    Fault fault = PixelFault(*stream, kind);
    // A decoder that says why it gave the picture only in part has found a fault of the file.
    if (!fault && HeardAny())
        fault = { kind + " picture: it decodes only in part", "" };
    if (fault)
        ReportFault(file, fault);
}

void CheckVideo(const std::string& file)
{
    TakeHeard();
    const std::size_t dot = file.rfind('.');
    if (ImageLib::ResolveImageFile(vorn::Path(file.substr(0, dot).c_str()), file.substr(dot + 1).c_str(),
            ImageLib::kDeliverAlpha | ImageLib::kDeliverColour))
        return;
    // No stream: its headers are read again for the reason in the check's words.
    PakFileHandle* opened = PakOpen(vorn::Path(file.c_str()), "rb");
    boost::intrusive_ptr<ImageLib::OggTheoraStream> stream(new ImageLib::OggTheoraStream);
    const Fault fault = opened ? VideoFault(stream->Init(opened)) : Fault { "cannot be read", "" };
    ReportFault(file, fault ? fault : Fault { "video: it does not open", "" });
}

void CheckSound(const std::string& file)
{
    TakeHeard();
    const std::string bytes = ReadAll(file);
    const bool music = file.size() > 6 && vorn::EqualsNoCase(file.substr(0, 6).c_str(), "music\\");
    const std::string what = music ? "music: " : "sound: ";
    // An empty file, or one cut short (which may decode up to its break, or not at all), is said as
    // the game says it, by what its ends show.
    std::istringstream in(bytes);
    if (const char* damage = vorn::sound::FindSoundFileDamage(in)) {
        ReportFault(file, { what + damage, "" });
        return;
    }
    std::uint64_t frames = 0;
    Fault fault = music ? MusicFault(bytes, frames) : EffectFault(bytes, frames);
    if (!fault && frames == 0)
        fault = { what + "it holds no sound", "" };
    if (fault)
        ReportFault(file, fault);
}

void CheckFont(const std::string& file)
{
    boost::intrusive_ptr<Quodle::FontData> data(new Quodle::FontData);
    data->mPath = file.c_str();
    data->mEncoding = Quodle::FontData::kUtf8;
    FontCheck loader(*data);
    if (!loader.LoadDescriptor(file.c_str()))
        Report(file, std::string("font descriptor: ") + (loader.mMessage.empty() ? "cannot be read" : loader.mMessage.c_str()));
}

} // namespace content
