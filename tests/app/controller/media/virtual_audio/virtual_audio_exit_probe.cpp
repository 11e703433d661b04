// A program that stops the virtual audio output from a pool thread while its
// application object goes away without running an event loop: it must still exit.
#include "VirtualAudioManager.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <thread>

int main(int argc, char** argv)
{
    std::atomic<bool> entered{false};
    {
        QCoreApplication app(argc, argv);
        QThreadPool::globalInstance()->start([&entered] {
            entered.store(true);
            VirtualAudioManager::shared().stopAudio();
        });
        while (!entered.load())
            std::this_thread::yield();
    }  // the application waits for its pool here
    return 0;
}
