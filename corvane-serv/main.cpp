// corvane-serv: the conversion service's process. See ServiceModule.h.

#include "corvane-serv/ServedClasses.h"
#include "corvane-serv/ServiceLog.h"
#include "corvane-serv/ServiceModule.h"
#include "corvane-serv/ServiceState.h"
#include "platform/com/Activation.h"
#include "platform/service/ControlHandler.h"
#include "shared/data/ApplicationPaths.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace corvane;
using namespace corvane::serv;

// The job manager and the served classes, over the service's state.
class ConversionHost : public ServiceHost {
public:
    explicit ConversionHost(const service::EventLog& log) : state_(OptionsFor(log)) {}

    void Start() override { state_.Start(); }
    void Stop() override { state_.Stop(); }
    void RegisterClassObjects(com::LocalServer& server) override {
        RegisterServedClasses(server, state_);
    }

private:
    static ServiceOptions OptionsFor(const service::EventLog& log) {
        ServiceOptions options;
        options.log = ToEventLog(log);
        return options;
    }

    ServiceState state_;
};

std::filesystem::path ownExecutable(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self;
    return std::filesystem::absolute(argv0, ec);
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread inherits the mask and only the control
    // handler's thread takes SIGTERM.
    service::BlockControlSignals();
    com::CoInitializeEx();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ServiceModule module(ownExecutable(argv[0]));
    const auto hr = module.Main(arguments, ApplicationPaths::Instance(),
                                [](const service::EventLog& log) -> std::unique_ptr<ServiceHost> {
                                    return std::make_unique<ConversionHost>(log);
                                });
    com::CoUninitialize();
    return ExitStatusFor(hr);
}
