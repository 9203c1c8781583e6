// Loads arbitrary bytes as the saved game. Besides never crashing or hanging, a load must keep its
// promises whatever the file holds: at most one log line, the file left as it was, and loadFinish
// raised exactly once. A broken promise aborts, so the fuzzer reports it like a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "startup/SGamePackageSave.h"
#include "startup/SSaveLoad.h"

namespace {

namespace fs = std::filesystem;

class LoadCounter : public tuvik::Component {
public:
    int raised = 0;
    void OnLoadFinish() { ++raised; }
};

struct Harness {
    fs::path folder;
    tuvik::Engine engine;
    LoadCounter* counter = nullptr;

    Harness() {
        std::string name = (fs::temp_directory_path() / "tuvik-fuzz-XXXXXX").string();
        if (!::mkdtemp(name.data())) std::abort();
        folder = name;
        ::setenv("TUVIK_DATA_DIR", folder.c_str(), 1);
        counter = &engine.CreateScene("fuzz").CreateObject("listener").AddComponent<LoadCounter>();
        tuvik::SSaveLoad::loadFinish.AddListener(counter, &LoadCounter::OnLoadFinish);
        tuvik::SGamePackageSave::GetInstance();
    }
    ~Harness() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

std::string ReadBack(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = harness.folder / "SaveGame.dat";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    harness.counter->raised = 0;
    tuvik::Log::Capture log;
    tuvik::SSaveLoad::load(true);

    if (log.lines().size() > 1) std::abort();
    if (harness.counter->raised != 1) std::abort();
    if (ReadBack(file) != bytes) std::abort();
    return 0;
}
