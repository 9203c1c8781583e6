// Loads arbitrary bytes as the saved game. Besides never crashing or hanging, a load must keep its
// promises whatever the file holds: at most one log line, the file left as it was, and loadFinish
// raised exactly once. A broken promise aborts, so the fuzzer reports it like a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <stdlib.h>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "startup/SGamePackageSave.h"
#include "startup/SSaveLoad.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

class LoadCounter : public tuvik::Component {
public:
    int raised = 0;
    void OnLoadFinish() { ++raised; }
};

struct Harness {
    tuvik::test::TempDir folder;
    tuvik::Engine engine;
    LoadCounter* counter = nullptr;

    Harness() {
        ::setenv("TUVIK_DATA_DIR", folder.path().c_str(), 1);
        counter = &engine.CreateScene("fuzz").CreateObject("listener").AddComponent<LoadCounter>();
        tuvik::SSaveLoad::loadFinish.AddListener(counter, &LoadCounter::OnLoadFinish);
        tuvik::SGamePackageSave::GetInstance();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto file = harness.folder / "SaveGame.dat";
    tuvik::test::WriteBytes(file, bytes);

    harness.counter->raised = 0;
    tuvik::Log::Capture log;
    tuvik::SSaveLoad::load(true);

    if (log.lines().size() > 1) std::abort();
    if (harness.counter->raised != 1) std::abort();
    if (tuvik::test::ReadBytes(file) != bytes) std::abort();
    return 0;
}
