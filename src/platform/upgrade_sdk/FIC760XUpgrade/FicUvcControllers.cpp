#include "FicUvcControllers.h"

#include "UVCController.h"

namespace {

class UvcFicController final : public FicController {
public:
    explicit UvcFicController(std::shared_ptr<UVCController> controller) : controller_(std::move(controller)) {}

    std::string deviceName() const override { return controller_->deviceName(); }
    std::string serialNumber() const override { return controller_->serialNumber(); }
    uint32_t locationId() const override { return controller_->locationId(); }
    uint16_t vendorId() const override { return controller_->vendorId(); }
    uint16_t productId() const override { return controller_->productId(); }
    bool isConnected() const override { return controller_->isConnected(); }
    int32_t transferExtensionControl(const std::string& name, uint8_t request, uint8_t* data, uint16_t length) override
    {
        return controller_->transferExtensionControl(name, request, data, length);
    }

private:
    std::shared_ptr<UVCController> controller_;
};

}  // namespace

std::vector<std::shared_ptr<FicController>> ficUvcControllers()
{
    std::vector<std::shared_ptr<FicController>> out;
    for (std::shared_ptr<UVCController>& c : UVCController::uvcControllers())
        out.push_back(std::make_shared<UvcFicController>(std::move(c)));
    return out;
}

void ficUseUvcControllers()
{
    FicSetControllerSource(&ficUvcControllers);
}
