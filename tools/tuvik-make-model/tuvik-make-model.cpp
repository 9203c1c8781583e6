// tuvik-make-model: builds Tuvik and his toy car from code and writes them as binary glTF into a
// folder (<folder>/tuvik.glb, <folder>/car.glb), with one animation for every clip the home and car
// controllers play, at the lengths the controllers give. Signed-distance shapes are meshed, painted
// from a palette texture and skinned; the same sources give the same bytes on every build.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Car.h"
#include "Character.h"
#include "app/CliParse.h"

int main(int argc, char** argv) {
    CLI::App cli{"Builds the character and his car as <folder>/tuvik.glb and <folder>/car.glb.", "tuvik-make-model"};
    std::string controllers, out;
    cli.add_option("controllers", controllers, "the folder of the home.json and car.json animation controllers")
        ->required();
    cli.add_option("folder", out, "the folder to write the models into")->required();
    if (auto exit = tuvik::ParseCommandLine(cli, std::vector<std::string>(argv, argv + argc), "tuvik-make-model",
                                            std::cout, std::cerr))
        return *exit;
    const std::filesystem::path from(controllers), folder(out);
    struct Model {
        const char* controller;
        void (*make)(const std::vector<tuvik::model::ClipUse>&, const std::filesystem::path&);
        const char* file;
    };
    for (const Model& model : {Model{"home.json", tuvik::model::MakeCharacter, "tuvik.glb"},
                               Model{"car.json", tuvik::model::MakeCar, "car.glb"}}) {
        try {
            model.make(tuvik::model::ReadClipUses(from / model.controller), folder / model.file);
        } catch (const std::runtime_error& e) {
            std::cerr << "tuvik-make-model: " << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}
