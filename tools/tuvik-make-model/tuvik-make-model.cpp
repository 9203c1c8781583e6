// tuvik-make-model: builds Tuvik, his toy car and the instruments he plays from code and writes them
// as binary glTF into a folder (<folder>/tuvik.glb, car.glb, piano.glb, ...), with one animation
// for every clip their controllers play, at the lengths the controllers give. Signed-distance
// shapes are meshed, painted from a palette texture and skinned; the same sources give the same
// bytes on every build.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Car.h"
#include "Character.h"
#include "Instruments.h"
#include "app/CliParse.h"

int main(int argc, char** argv) {
    CLI::App cli{"Builds the character, his car and his instruments as glTF files in <folder>.", "tuvik-make-model"};
    std::string controllers, out;
    cli.add_option("controllers", controllers, "the folder of the character's, the car's and the props' controllers")
        ->required();
    cli.add_option("folder", out, "the folder to write the models into")->required();
    if (auto exit = tuvik::ParseCommandLine(cli, std::vector<std::string>(argv, argv + argc), "tuvik-make-model",
                                            std::cout, std::cerr))
        return *exit;
    const std::filesystem::path from(controllers), folder(out);
    using Make = std::function<void(const std::vector<tuvik::model::ClipUse>&, const std::filesystem::path&)>;
    struct Model {
        std::vector<std::string> controllers;
        Make make;
        std::string file;
    };
    std::vector<Model> models{
        {{"home", "animals", "dances"}, tuvik::model::MakeCharacter, "tuvik"},
        {{"car"}, tuvik::model::MakeCar, "car"},
    };
    for (const std::string name : tuvik::model::kInstrumentNames) {
        models[0].controllers.push_back(name);
        models.push_back(
            {{name + "-prop"},
             [name](const auto& clips, const auto& file) { tuvik::model::MakeInstrument(name, clips, file); },
             name});
    }
    for (const Model& model : models) {
        try {
            std::vector<std::filesystem::path> files;
            for (const std::string& controller : model.controllers) files.push_back(from / (controller + ".json"));
            model.make(tuvik::model::ReadClipUses(files), folder / (model.file + ".glb"));
        } catch (const std::runtime_error& e) {
            std::cerr << "tuvik-make-model: " << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}
