#include "app/RunFile.h"

#include <stdexcept>
#include <system_error>

namespace tuvik {
namespace {

namespace fs = std::filesystem;

fs::path Place(const fs::path& path) {
    std::error_code error;
    auto place = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : place;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
    return Place(a) == Place(b);
}

}  // namespace

void RequireSeparateOutputs(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        auto clash = [&](const RunFile& other) {
            if (SameFile(outputs[i].path, other.path))
                throw std::invalid_argument(outputs[i].flag + " names the same file as " + other.flag + ": " +
                                            outputs[i].path.string());
        };
        for (const auto& input : inputs) clash(input);
        for (std::size_t j = 0; j < i; ++j) clash(outputs[j]);
    }
}

}  // namespace tuvik
