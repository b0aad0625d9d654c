// The local server of the cross-process tests: serves the test class on the bus and ends when no
// client has held an object for a while (--idle-ms, 2000 by default).

#include "TestClass.h"
#include "platform/com/ComError.h"
#include "platform/com/LocalServer.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace corvane::com;

int main(int argc, char** argv) {
    long idleMs = 2000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--idle-ms") == 0) idleMs = std::stol(argv[i + 1]);
    try {
        LocalServer server(test::kTestAppId);
        server.RegisterClassObject(test::kTestClass,
                                   [] { return ComPtr<IUnknown>(new test::TestObject); });
        server.RegisterClassObject(test::kMarkedClass,
                                   [] { return ComPtr<IUnknown>(new test::MarkedObject); });
        test::TestObject::onQuit = [&server] { server.Stop(); };
        server.Start();
        server.Run(std::chrono::milliseconds(idleMs));
        server.Revoke();
    } catch (const ComError& e) {
        // The private bus of a test run ends with the run.
        if (e.Error() == RPC_E_DISCONNECTED) return 0;
        std::fprintf(stderr, "com_test_server: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "com_test_server: %s\n", e.what());
        return 1;
    }
    return 0;
}
