/*
 * Gives UsbUartCtrl a function that gathers simulated and system serial ports into one list, built
 * afresh on each call.
 */
#include "ColorGradingStartup.h"
#include "UsbUartCtrl.h"
#include "VnSimColorLink.h"

#include <QSerialPortInfo>

namespace color_grading_vm {

void installColorLinkPorts()
{
    UsbUartCtrl::setPortLister([] {
        QList<UartPortInfo> out;
        for (const vn::sim::SimColorLink::Port& p : vn::sim::SimColorLink::ports())
            out.append({p.path, p.vendorId, p.productId, p.serialNumber});
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            UartPortInfo p;
            // systemLocation() is the full device path, such as /dev/ttyACM0, where portName()
            // would give only ttyACM0.
            p.portName = info.systemLocation();
            // An id of 0 stands for a port that reports none.
            p.vendorId = info.hasVendorIdentifier() ? info.vendorIdentifier() : 0;
            p.productId = info.hasProductIdentifier() ? info.productIdentifier() : 0;
            p.serialNumber = info.serialNumber();
            out.append(p);
        }
        return out;
    });
}

}  // namespace color_grading_vm
