#pragma once

// The far end of a camera's colour link (its USB CDC serial port): a pseudo-terminal
// pair whose terminal side the program opens as the camera's port. Answers the
// simple-HSL read from its own state, in the legacy (36 bytes) or counted (1 + 6 N)
// form, and records each simple-HSL set, 3D LUT table and reset it receives.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vn::sim {

class SimColorLink {
public:
    enum class Form {
        Legacy,
        Counted
    };

    struct Port {
        QString path;
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        QString serialNumber;
    };

    // What the link received, in order: "set", "cube" or "reset", with the payload.
    struct Record {
        QByteArray kind;
        QByteArray payload;
    };

    SimColorLink(uint16_t vendorId, uint16_t productId, const QString& serialNumber, Form form);
    ~SimColorLink();
    SimColorLink(const SimColorLink&) = delete;
    SimColorLink& operator=(const SimColorLink&) = delete;

    // False when no pseudo-terminal could be made.
    bool isRunning() const { return master_ >= 0; }
    Port port() const { return port_; }
    Form form() const { return form_; }

    // The reply to a read: six preset records (Red, Green, Blue, Yellow, Cyan, Magenta),
    // then, in the counted form, the picked colours.
    QByteArray state() const;
    std::vector<Record> records() const;
    // Called on the link's thread for each record as it arrives.
    void setObserver(std::function<void(const Record&)> observer);

    // Every running link of the process (the port list the program's seam reads).
    static QList<Port> ports();

    // Frame helpers of the link's wire (also used by its tests).
    static QByteArray encodeFrame(uint8_t type, uint8_t cmd, uint8_t subcmd, const QByteArray& payload);

private:
    void run();
    void onFrame(const QByteArray& body);
    void reply(uint8_t subcmd, const QByteArray& payload);
    void record(const QByteArray& kind, const QByteArray& payload);

    Port port_;
    Form form_;
    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    QByteArray presets_;  // 36 bytes
    QByteArray picked_;   // 6 bytes per colour
    std::vector<Record> records_;
    std::function<void(const Record&)> observer_;
};

}  // namespace vn::sim
