// vantrel-vaudio: the virtual audio device in the user's sound server, for the clients
// an audio server would have.
//   status | publish | acquire | release | rate [44100|48000]
//   volume [scalar S | db D] | mute [on|off]
// Exit status: 0 done, 1 the sound server failed, 2 refused, 64 usage.

#include "VirtualAudioPublisher.h"
#include "VirtualAudioVolume.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace vn::vaudio;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: vantrel-vaudio status | publish | acquire | release | rate [44100|48000] |\n"
                         "       volume [scalar S | db D] | mute [on|off]\n");
    return 64;
}

// Turns a Result into the exit status and prints the reason for anything but Ok. The error is
// taken by reference because callers fill it in the same argument list: a copy could be made
// before the publisher call has written the text.
int finish(Result r, const std::string& error)
{
    if (r == Result::Ok)
        return 0;
    std::fprintf(stderr, "vantrel-vaudio: %s%s\n", r == Result::Refused ? "refused: " : "", error.c_str());
    return r == Result::Refused ? 2 : 1;
}

// Accepts the text only when strtod consumed all of it: "48000" passes, "48k" fails on the
// leftover k, and an empty argument fails because end has not moved. Ranges are not checked here.
bool number(const char* text, double* out)
{
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return end && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return usage();
    const std::string verb = argv[1];
    // The default lifetime is Persistent, so what a command loads stays in the sound server after
    // this process exits.
    VirtualAudioPublisher publisher;
    std::string error;
    if (verb == "status" && argc == 2) {
        const auto s = publisher.state(&error);
        if (!s)
            return finish(Result::Failed, error);
        // The stored flag and the sink are reported separately, since the device can be acquired
        // while no sink exists.
        std::printf("uid: %s\nacquired: %s\npublished: %s\n", kDeviceUid, s->acquired ? "yes" : "no",
                    !s->present ? "no"
                    : s->ours   ? "yes"
                                : "yes (a sink we did not load)");
        if (s->present)
            std::printf("format: %s %d ch %d Hz\nmonitor: %s\nvolume: %.4f scalar, %.2f dB\nmute: %s\n",
                        s->format.c_str(), s->channels, s->rate, s->monitor.c_str(), scalarOfGain(s->gain),
                        decibelsOfGain(s->gain), s->muted ? "on" : "off");
        return 0;
    }
    if (verb == "publish" && argc == 2)
        return finish(publisher.publish(&error), error);
    if ((verb == "acquire" || verb == "release") && argc == 2)
        return finish(publisher.setAcquired(verb == "acquire", &error), error);
    if (verb == "rate" && argc <= 3) {
        if (argc == 2) {
            const auto s = publisher.state(&error);
            if (!s)
                return finish(Result::Failed, error);
            // Without a sink this prints 0 and still exits with 0; only an unreachable server is a
            // failure.
            std::printf("%d\n", s->present ? s->rate : 0);
            return 0;
        }
        double rate = 0;
        if (!number(argv[2], &rate))
            return usage();
        // An unsupported number such as 96000 is refused by the publisher and exits with 2, while
        // text that is no number has already ended as usage, 64.
        return finish(publisher.setRate(int(rate), &error), error);
    }
    if (verb == "volume") {
        if (argc == 2) {
            const auto s = publisher.state(&error);
            if (!s)
                return finish(Result::Failed, error);
            std::printf("%.4f scalar, %.2f dB\n", scalarOfGain(s->gain), decibelsOfGain(s->gain));
            return 0;
        }
        double value = 0;
        // The count is tested first, so argv[3] is read only when it exists. "volume scalar" alone
        // therefore ends in usage.
        if (argc != 4 || !number(argv[3], &value))
            return usage();
        if (std::strcmp(argv[2], "scalar") == 0)
            return finish(publisher.setScalar(float(value), &error), error);
        if (std::strcmp(argv[2], "db") == 0)
            return finish(publisher.setDecibels(float(value), &error), error);
        return usage();
    }
    if (verb == "mute") {
        if (argc == 2) {
            const auto s = publisher.state(&error);
            if (!s)
                return finish(Result::Failed, error);
            // A missing sink counts as not muted and prints "off".
            std::printf("%s\n", s->present && s->muted ? "on" : "off");
            return 0;
        }
        if (argc == 3 && (std::strcmp(argv[2], "on") == 0 || std::strcmp(argv[2], "off") == 0))
            return finish(publisher.setMuted(std::strcmp(argv[2], "on") == 0, &error), error);
        return usage();
    }
    // Reached by unknown verbs and by known ones with too many arguments, such as "status x",
    // because the argument count is part of their conditions.
    return usage();
}
