/*
 * Synthesises sound effects and music from an XML recipe and writes them as Ogg Vorbis files. Each
 * element of the recipe becomes one Audio buffer of interleaved float samples, into which voices
 * or notes are mixed by addition, so they may overlap freely. A voice's settings come from its
 * attributes, a note's from an instrument preset, the track's attributes and the note text. Level
 * is corrected once, after all mixing, because the running sum may pass full scale. Errors are
 * thrown with the element's line, and the outermost function adds the recipe's path.
 */
#include "tools/content/SoundRecipe.h"

#include "tools/content/Files.h"
#include "tools/content/VorbisEncoder.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

namespace content {

namespace {

constexpr double kTwoPi = 6.283185307179586;

[[noreturn]] void Fail(const TiXmlElement& e, const std::string& why)
{
    throw std::runtime_error("line " + std::to_string(e.Row()) + ": " + why);
}

double Attr(const TiXmlElement& e, const char* name, double fallback)
{
    // An absent attribute quietly gives the fallback; one that is present but cannot be read as a
    // number is an error, so a typing mistake does not turn into a default.
    double value = fallback;
    if (e.Attribute(name) && e.QueryDoubleAttribute(name, &value) != TIXML_SUCCESS)
        Fail(e, std::string("\"") + name + "\" is no number");
    return value;
}

std::string Text(const TiXmlElement& e, const char* name, const char* fallback)
{
    const char* value = e.Attribute(name);
    return value ? value : fallback;
}

// Deterministic noise, so that a clip is the same on every build.
class Noise {
public:
    // A xorshift generator maps zero to zero for ever, so seed 0 is replaced by 1.
    explicit Noise(std::uint32_t seed)
        : mState(seed ? seed : 1)
    {
    }
    double Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        // The upper 24 bits run from 0 to 16777215; dividing by 2^23 and subtracting 1 gives
        // values from -1 to just under 1.
        return (mState >> 8) / 8388608.0 - 1;
    }

private:
    std::uint32_t mState;
};

// A one-pole low-pass filter.
class LowPass {
public:
    // The factor is the share of the remaining distance covered per sample. Without a cutoff it is
    // 1, so the output equals the input and callers need no special case.
    explicit LowPass(double cutoff)
        : mK(cutoff > 0 ? 1 - std::exp(-kTwoPi * cutoff / kSoundRate) : 1)
    {
    }
    double operator()(double x) { return mY += mK * (x - mY); }

private:
    double mK;
    double mY = 0;
};

// What one note or voice plays: a wave shape, the pitch (gliding from `freq` to `to`), the
// envelope and a filter.
struct Tone {
    std::string wave = "sine";
    double freq = 440, to = 0;
    double length = 0.5;
    double attack = 0.01, decay = 0.1, sustain = 0.7, release = 0.2;
    double gain = 0.5, pan = 0;
    double cutoff = 0;      // low-pass frequency, 0 for none
    double vibrato = 0;     // depth in semitones
    double detune = 0;      // a second oscillator this many cents above, for width
    std::uint32_t seed = 1;
};

// Gives the loudness from 0 to 1 at a time in seconds. The length is counted from the start of the
// tone, attack and decay included, and the release follows it. With the default tone, 0.06 s is
// halfway through the decay: 1 - 0.3 * 0.05 / 0.1 = 0.85; at 0.6 s the release is half done: 0.7 *
// 0.5 = 0.35. A release of 0 takes the last branch without dividing.
double Envelope(const Tone& t, double time)
{
    if (time < t.attack)
        return time / t.attack;
    if (time < t.attack + t.decay)
        return 1 - (1 - t.sustain) * (time - t.attack) / t.decay;
    if (time < t.length)
        return t.sustain;
    const double after = time - t.length;
    return after < t.release ? t.sustain * (1 - after / t.release) : 0;
}

double Wave(const std::string& wave, double phase)
{
    // Only the fraction of the phase counts, so callers can let it grow without wrapping it. The
    // triangle, for example, is -1 at 0, 1 at 0.5 and 0 at 0.25.
    const double p = phase - std::floor(phase);
    if (wave == "square")
        return p < 0.5 ? 0.6 : -0.6;
    if (wave == "saw")
        return 2 * p - 1;
    if (wave == "triangle")
        return 1 - 4 * std::fabs(p - 0.5);
    return std::sin(kTwoPi * p);
}

// Adds the tone into interleaved frames, starting at `start` seconds.
void Play(const Tone& t, double start, Audio& out)
{
    const std::size_t channels = static_cast<std::size_t>(out.channels);
    const double total = t.length + t.release;
    const std::size_t first = static_cast<std::size_t>(start * kSoundRate);
    const std::size_t count = static_cast<std::size_t>(total * kSoundRate);
    // The buffer only ever grows here, and new samples are silent, so tones can be played in any
    // order of start time.
    if ((first + count) * channels > out.frames.size())
        out.frames.resize((first + count) * channels, 0.f);
    // Equal-power panning: the squares of both gains add up to 1. The centre gives 0.707 on each
    // side, and pan 1 gives 0 and 1. A pan outside -1 to 1 would take the root of a negative
    // number.
    const double left = std::sqrt(0.5 * (1 - t.pan)), right = std::sqrt(0.5 * (1 + t.pan));
    Noise noise(t.seed);
    LowPass filter(t.cutoff);
    double phase = 0, phase2 = 0, modPhase = 0;

    // A plucked string: a delay line of one period of noise, averaged on every pass.
    std::vector<double> string;
    std::size_t at = 0;
    if (t.wave == "pluck") {
        // The length of the line sets the pitch once, so a glide or vibrato has no effect on a
        // pluck. At least two samples are needed for neighbours to average.
        string.resize(std::max<std::size_t>(2, static_cast<std::size_t>(kSoundRate / t.freq)));
        for (double& s : string)
            s = noise.Next();
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / kSoundRate;
        const double k = total > 0 ? time / total : 0;
        // The glide moves by equal ratios, not equal steps in hertz, and lasts through the
        // release: from 440 to 880 it passes 622 at the halfway point.
        double freq = t.to > 0 ? t.freq * std::pow(t.to / t.freq, k) : t.freq;
        // The pitch swings 5.5 times a second, and the depth grows over the first half second so
        // that the note starts in tune.
        if (t.vibrato > 0)
            freq *= std::pow(2.0, t.vibrato / 12 * std::sin(kTwoPi * 5.5 * time) * std::min(1.0, time * 2));
        double s = 0;
        if (t.wave == "noise") {
            s = noise.Next();
        } else if (t.wave == "pluck") {
            const std::size_t next = (at + 1) % string.size();
            s = string[at];
            // The two factors add up to 0.994, so each pass loses a little level besides the high
            // frequencies the averaging removes.
            string[at] = 0.497 * (string[at] + string[next]);
            at = next;
        } else if (t.wave == "bell") {
            // Two-operator FM with a fading index: a bright strike that mellows.
            const double index = 3.5 * std::exp(-time * 3);
            s = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * modPhase));
            // The modulator runs at 1.4 times the pitch, which is no whole multiple, so the
            // overtones are inharmonic like those of struck metal.
            modPhase += freq * 1.4 / kSoundRate;
        } else {
            s = Wave(t.wave, phase);
            if (t.detune != 0) {
                s = 0.5 * (s + Wave(t.wave, phase2));
                // 1200 cents make an octave: 9 cents is a factor of about 1.0052. The slow drift
                // between the two phases makes the sound beat.
                phase2 += freq * std::pow(2.0, t.detune / 1200) / kSoundRate;
            }
        }
        // The phase is summed sample by sample instead of computed as frequency times time,
        // because a changing frequency would otherwise make it jump.
        phase += freq / kSoundRate;
        s = filter(s) * Envelope(t, time) * t.gain;
        float* frame = &out.frames[(first + i) * channels];
        if (channels == 1) {
            frame[0] += static_cast<float>(s);
        } else {
            frame[0] += static_cast<float>(s * left);
            frame[1] += static_cast<float>(s * right);
        }
    }
}

// Overrides the given tone with the attributes that are present; whatever the element leaves out
// keeps the caller's value, be it the plain defaults or an instrument's.
Tone ReadTone(const TiXmlElement& e, Tone t)
{
    t.wave = Text(e, "wave", t.wave.c_str());
    static const char* const kWaves[] = { "sine", "square", "saw", "triangle", "noise", "pluck", "bell" };
    if (std::none_of(std::begin(kWaves), std::end(kWaves), [&](const char* w) { return t.wave == w; }))
        Fail(e, "unknown wave " + t.wave);
    t.freq = Attr(e, "freq", t.freq);
    t.to = Attr(e, "to", t.to);
    t.length = Attr(e, "length", t.length);
    // Attack and decay stay above zero because the envelope divides by them.
    t.attack = std::max(1e-4, Attr(e, "attack", t.attack));
    t.decay = std::max(1e-4, Attr(e, "decay", t.decay));
    t.sustain = Attr(e, "sustain", t.sustain);
    t.release = std::max(0.0, Attr(e, "release", t.release));
    t.gain = Attr(e, "gain", t.gain);
    t.pan = std::clamp(Attr(e, "pan", t.pan), -1.0, 1.0);
    t.cutoff = Attr(e, "cutoff", t.cutoff);
    t.vibrato = Attr(e, "vibrato", t.vibrato);
    t.detune = Attr(e, "detune", t.detune);
    t.seed = static_cast<std::uint32_t>(Attr(e, "seed", t.seed));
    if (t.freq <= 0 || t.length <= 0)
        Fail(e, "a voice needs a positive frequency and length");
    return t;
}

// The instruments a track can name: tones with a character of their own.
Tone Instrument(const TiXmlElement& e, const std::string& name)
{
    // Fields a preset does not set keep the defaults of Tone.
    Tone t;
    if (name == "pad") {
        t.wave = "saw", t.attack = 0.6, t.decay = 0.5, t.sustain = 0.8, t.release = 1.2, t.cutoff = 900;
        t.detune = 9, t.gain = 0.22;
    } else if (name == "strings") {
        t.wave = "saw", t.attack = 0.25, t.decay = 0.3, t.sustain = 0.85, t.release = 0.5, t.cutoff = 2200;
        t.detune = 6, t.vibrato = 0.08, t.gain = 0.18;
    } else if (name == "pluck") {
        t.wave = "pluck", t.attack = 0.002, t.decay = 0.4, t.sustain = 0.6, t.release = 0.4, t.gain = 0.5;
    } else if (name == "bell") {
        t.wave = "bell", t.attack = 0.002, t.decay = 1.2, t.sustain = 0.2, t.release = 1.5, t.gain = 0.25;
    } else if (name == "flute") {
        t.wave = "sine", t.attack = 0.08, t.decay = 0.2, t.sustain = 0.8, t.release = 0.25, t.vibrato = 0.15;
        t.gain = 0.3;
    } else if (name == "bass") {
        t.wave = "triangle", t.attack = 0.01, t.decay = 0.3, t.sustain = 0.6, t.release = 0.2, t.gain = 0.45;
    } else if (name == "drum") {
        // With a sustain of 0 the sound is over once the decay ends, here after about 0.2 s,
        // however long the note is held.
        t.wave = "sine", t.attack = 0.001, t.decay = 0.2, t.sustain = 0, t.release = 0.05, t.gain = 0.7;
    } else if (name == "hat") {
        t.wave = "noise", t.attack = 0.001, t.decay = 0.05, t.sustain = 0, t.release = 0.02, t.gain = 0.12;
    } else {
        Fail(e, "unknown instrument " + name);
    }
    return t;
}

// Turns a note such as "C#5" into hertz by counting semitones from A4 = 440. C is -9, the sharp
// adds 1 and the octave above 4 adds 12, which gives 4 semitones, or about 554.4 Hz. Letters must
// be capitals, since a small b means flat, and the octave is a single digit.
double NoteFrequency(const TiXmlElement& e, const std::string& note)
{
    static const std::map<char, int> kSteps = { { 'C', -9 }, { 'D', -7 }, { 'E', -5 }, { 'F', -4 }, { 'G', -2 },
        { 'A', 0 }, { 'B', 2 } };
    // An empty note is looked up as '?', which is not in the table, so it fails like any other bad
    // letter.
    auto step = kSteps.find(note.empty() ? '?' : note[0]);
    if (step == kSteps.end())
        Fail(e, "bad note " + note);
    int semitone = step->second;
    std::size_t at = 1;
    if (at < note.size() && (note[at] == '#' || note[at] == 'b'))
        semitone += note[at++] == '#' ? 1 : -1;
    if (at + 1 != note.size() || !std::isdigit(static_cast<unsigned char>(note[at])))
        Fail(e, "bad note " + note + " (a letter, maybe # or b, and an octave)");
    semitone += (note[at] - '4') * 12;
    return 440 * std::pow(2.0, semitone / 12.0);
}

// A plain reverberation: four feedback combs in parallel, then two all-pass filters, per side.
void Reverberate(Audio& audio, double amount)
{
    // The loops below step through left and right pairs, so other layouts are left untouched.
    if (amount <= 0 || audio.channels != 2)
        return;
    static const int kCombs[] = { 1557, 1617, 1491, 1422 };
    static const int kAllPasses[] = { 225, 556 };
    const std::size_t frames = audio.frames.size() / 2;
    for (int side = 0; side < 2; ++side) {
        std::vector<double> wet(frames, 0);
        for (int delay : kCombs) {
            // The right side's delays are slightly longer, 1580 instead of 1557 for the first
            // comb, so the two echoes differ and the sound seems wide.
            const std::size_t d = static_cast<std::size_t>(delay + side * 23);
            std::vector<double> line(d, 0);
            double damp = 0;
            for (std::size_t i = 0; i < frames; ++i) {
                const double out = line[i % d];
                // Smoothing the feedback makes high frequencies fade sooner than low ones, and the
                // factor 0.8 on its way back makes the echoes die out.
                damp = out * 0.6 + damp * 0.4;
                line[i % d] = audio.frames[i * 2 + static_cast<std::size_t>(side)] + damp * 0.8;
                wet[i] += out * 0.25;
            }
        }
        for (int delay : kAllPasses) {
            const std::size_t d = static_cast<std::size_t>(delay + side * 13);
            std::vector<double> line(d, 0);
            for (std::size_t i = 0; i < frames; ++i) {
                const double buffered = line[i % d];
                // The delay line must take the input before the next statement replaces it with
                // the output.
                line[i % d] = wet[i] + buffered * 0.5;
                wet[i] = buffered - wet[i];
            }
        }
        // The wet signal is added only now, so all combs of this side have heard the dry sound.
        // The buffer is not lengthened: echoes past its last frame are dropped.
        for (std::size_t i = 0; i < frames; ++i)
            audio.frames[i * 2 + static_cast<std::size_t>(side)] += static_cast<float>(wet[i] * amount);
    }
}

// Keeps the peak below full scale, so that encoding never clips.
void Normalise(Audio& audio, double peak)
{
    float highest = 0;
    for (float s : audio.frames)
        highest = std::max(highest, std::fabs(s));
    // Quiet audio is left as it is; only a peak over the limit scales everything down. A highest
    // sample of 1.8 with a limit of 0.9 halves every sample.
    if (highest > peak)
        for (float& s : audio.frames)
            s = static_cast<float>(s * peak / highest);
}

} // namespace

Audio RenderSound(const TiXmlElement& sound)
{
    Audio audio;
    // Must be settled before the first voice is played, as it decides how the samples are laid
    // out.
    audio.channels = Text(sound, "stereo", "false") == "true" ? 2 : 1;
    for (const TiXmlElement* v = sound.FirstChildElement(); v; v = v->NextSiblingElement()) {
        if (std::strcmp(v->Value(), "Voice") != 0)
            Fail(*v, std::string("unknown element ") + v->Value());
        Play(ReadTone(*v, Tone()), Attr(*v, "start", 0), audio);
    }
    const double seconds = Attr(sound, "seconds", 0);
    // A given duration cuts the clip or pads it with silence. This comes before the level is
    // measured, so a peak that was cut off does not count.
    if (seconds > 0)
        audio.frames.resize(static_cast<std::size_t>(seconds * kSoundRate) * static_cast<std::size_t>(audio.channels), 0.f);
    if (audio.frames.empty())
        Fail(sound, "a sound needs at least one voice");
    Normalise(audio, 0.9);
    return audio;
}

Audio RenderMusic(const TiXmlElement& music)
{
    Audio audio;
    audio.channels = 2;
    // Tempo is in beats per minute: 90 makes a beat 0.667 s.
    const double beat = 60 / Attr(music, "tempo", 90);
    double longest = 0;
    for (const TiXmlElement* track = music.FirstChildElement(); track; track = track->NextSiblingElement()) {
        if (std::strcmp(track->Value(), "Track") != 0)
            Fail(*track, std::string("unknown element ") + track->Value());
        const Tone base = ReadTone(*track, Instrument(*track, Text(*track, "instrument", "pad")));
        const double legato = Attr(*track, "legato", 0.9);
        const int repeat = static_cast<int>(Attr(*track, "repeat", 1));
        std::istringstream notes(track->GetText() ? track->GetText() : "");
        std::vector<std::string> tokens;
        // Bar lines are only there for the reader of the recipe; a token counts as one only when
        // it stands between spaces.
        for (std::string token; notes >> token;)
            if (token != "|")
                tokens.push_back(token);
        // Every track starts at zero, so tracks sound together, while the repeats of one track
        // follow each other.
        double time = 0;
        for (int round = 0; round < repeat; ++round)
            for (const std::string& token : tokens) {
                const auto slash = token.find('/');
                if (slash == std::string::npos)
                    Fail(*track, "a note needs its length: " + token);
                // Text that is no number reads as 0 and so is caught by the check below.
                const double beats = std::atof(token.c_str() + slash + 1);
                if (beats <= 0)
                    Fail(*track, "bad length in " + token);
                const std::string pitch = token.substr(0, slash);
                if (pitch != "r") {
                    std::size_t from = 0;
                    // The comparison includes the end, so that a trailing plus, as in "C4+",
                    // yields an empty note and is reported instead of ignored.
                    while (from <= pitch.size()) {
                        const auto plus = pitch.find('+', from);
                        Tone t = base;
                        t.freq = NoteFrequency(*track, pitch.substr(from, plus - from));
                        // The track's glide is kept as a ratio: a base of 440 going to 220 makes
                        // every note fall by an octave.
                        if (base.to > 0)
                            t.to = t.freq * base.to / base.freq;
                        // Legato shortens the held part but not the time to the next note. At
                        // tempo 90, two beats last 1.333 s and sound for 1.2 s, and the release
                        // then rings into the next note.
                        t.length = beats * beat * legato;
                        // Seeding by start time varies the noise from note to note yet repeats it
                        // on every build; adding 1 keeps it from being 0.
                        t.seed = static_cast<std::uint32_t>(time * 1000) + 1;
                        Play(t, time, audio);
                        if (plus == std::string::npos)
                            break;
                        from = plus + 1;
                    }
                }
                time += beats * beat;
            }
        longest = std::max(longest, time);
    }
    if (audio.frames.empty())
        Fail(music, "a piece of music needs at least one note");
    Reverberate(audio, Attr(music, "reverb", 0.25));
    // Counts the written beats, rests included, but not the release tails. Being even, it keeps
    // left on left when the tail is folded back by remainder.
    const std::size_t length = static_cast<std::size_t>(longest * kSoundRate) * 2;
    if (Text(music, "loop", "false") == "true") {
        // What rings past the end belongs to the start of the next round.
        for (std::size_t i = length; i < audio.frames.size(); ++i)
            audio.frames[i % length] += audio.frames[i];
        // This also pads with silence when the piece ends in rests that reach past the last sound.
        audio.frames.resize(length);
    }
    // Comes last because both the echoes and the folded tail can raise the peak.
    Normalise(audio, 0.85);
    return audio;
}

void RenderSoundRecipe(const std::filesystem::path& recipe, const std::filesystem::path& folder)
{
    TiXmlDocument document;
    const std::string text = ReadFile(recipe);
    document.Parse(text.c_str());
    if (document.Error() || !document.RootElement())
        throw std::runtime_error(recipe.string() + ":" + std::to_string(document.ErrorRow()) + ": "
            + (document.Error() ? document.ErrorDesc() : "no root element"));
    for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        try {
            const std::string kind = e->Value();
            const char* name = e->Attribute("name");
            if (!name || !InsideFolder(name))
                Fail(*e, "a sound needs a name inside the data folder");
            // Elements are handled one at a time, so an error in a later one leaves the files of
            // earlier ones written.
            Audio audio;
            if (kind == "Sound")
                audio = RenderSound(*e);
            else if (kind == "Music")
                audio = RenderMusic(*e);
            else
                Fail(*e, "unknown element " + kind);
            WriteIfChanged(folder / (std::string(name) + ".ogg"),
                EncodeVorbis(audio.frames, kSoundRate, audio.channels, static_cast<float>(Attr(*e, "quality", 0.3))));
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(recipe.string() + ": " + error.what());
        }
    }
}

} // namespace content
