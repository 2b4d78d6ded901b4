// The sound system's output through ALSA, loaded at run time: a machine without the library or
// without a sound card still runs, silently.

#include <dlfcn.h>

#include "platform/sys/tone.h"

namespace host {

namespace {

// The parts of ALSA's C interface used here, as its documentation gives them.
using PcmHandle = void*;
using OpenFunction = int (*)(PcmHandle*, const char*, int, int);
using SetParamsFunction = int (*)(PcmHandle, int, int, unsigned, unsigned, int, unsigned);
using WriteFunction = long (*)(PcmHandle, const void*, unsigned long);
using HandleFunction = int (*)(PcmHandle);
using RecoverFunction = int (*)(PcmHandle, int, int);
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandlerFunction = int (*)(ErrorHandler);

constexpr int kStreamPlayback = 0;
constexpr int kFormatS16LittleEndian = 2;
constexpr int kAccessInterleaved = 3;
constexpr unsigned kLatencyMicroseconds = 100000;

// ALSA reports a missing card on stderr for every attempt; the player says nothing instead.
void quiet(const char*, int, const char*, int, const char*, ...) {}

class AlsaOutput : public SoundOutput {
public:
    explicit AlsaOutput(void* library)
        : open_(reinterpret_cast<OpenFunction>(dlsym(library, "snd_pcm_open"))),
          setParams_(reinterpret_cast<SetParamsFunction>(dlsym(library, "snd_pcm_set_params"))),
          write_(reinterpret_cast<WriteFunction>(dlsym(library, "snd_pcm_writei"))),
          recover_(reinterpret_cast<RecoverFunction>(dlsym(library, "snd_pcm_recover"))),
          drain_(reinterpret_cast<HandleFunction>(dlsym(library, "snd_pcm_drain"))),
          close_(reinterpret_cast<HandleFunction>(dlsym(library, "snd_pcm_close"))) {
        if (auto setHandler =
                reinterpret_cast<SetErrorHandlerFunction>(dlsym(library, "snd_lib_error_set_handler")))
            setHandler(quiet);
    }

    bool complete() const { return open_ && setParams_ && write_ && recover_ && drain_ && close_; }

    bool play(const std::vector<std::int16_t>& samples, int rate) override {
        PcmHandle pcm = nullptr;
        if (open_(&pcm, "default", kStreamPlayback, 0) < 0)
            return false;
        bool played = setParams_(pcm, kFormatS16LittleEndian, kAccessInterleaved, 1, unsigned(rate), 1,
                                 kLatencyMicroseconds) >= 0;
        std::size_t done = 0;
        while (played && done < samples.size()) {
            long written = write_(pcm, samples.data() + done, samples.size() - done);
            if (written < 0)
                written = recover_(pcm, int(written), 1) < 0 ? written : 0;
            if (written < 0)
                played = false;
            else
                done += std::size_t(written);
        }
        if (played)
            drain_(pcm);
        close_(pcm);
        return played;
    }

private:
    OpenFunction open_;
    SetParamsFunction setParams_;
    WriteFunction write_;
    RecoverFunction recover_;
    HandleFunction drain_;
    HandleFunction close_;
};

}  // namespace

std::shared_ptr<SoundOutput> systemSoundOutput() {
    // Kept loaded for the life of the process: the output's functions live in it.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto output = std::make_shared<AlsaOutput>(library);
    return output->complete() ? output : nullptr;
}

}  // namespace host
