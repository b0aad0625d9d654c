#pragma once
// What the PowerPoint host keeps behind its automation objects: the open presentations with
// their model, package, file, saved state and print options, and printing slides to a printer.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/office/powerpoint/layout/SlidePainter.h"
#include "outside/office/powerpoint/model/Presentation.h"

namespace corvane::office::powerpoint {

struct PrintSettings {
    std::u16string activePrinter;
    bool printComments = false;
    bool printInBackground = true;
    int rangeType = 1;  // ppPrintAll
    int outputType = 1; // ppPrintOutputSlides
    std::vector<std::pair<int, int>> ranges;
};

struct OpenPresentation {
    std::filesystem::path file;
    std::unique_ptr<Package> package;
    Presentation deck;
    bool saved = true;
    bool closed = false;
    bool displayComments = true;
    PrintSettings print;
    int nextShapeId = 10000;

    std::shared_ptr<const print::Picture> picture(const std::string& part);

private:
    std::map<std::string, std::shared_ptr<const print::Picture>> pictures_;
};

struct PowerPointState {
    bool screenUpdating = true;
    bool visible = true;
    std::vector<std::shared_ptr<OpenPresentation>> presentations;
    std::shared_ptr<OpenPresentation> active;

    std::shared_ptr<OpenPresentation> open(const std::filesystem::path& file);
    void close(const std::shared_ptr<OpenPresentation>& p);
};

// Draws slides (numbers from 1, in this order) as printed: each on a canvas of the slide's size
// from `newPage`, handed to `done` when drawn.
void paintSlides(OpenPresentation& p, const std::vector<int>& slides,
                 const std::function<print::PageCanvas(double widthPt, double heightPt)>& newPage,
                 const std::function<void(print::PageCanvas&)>& done);

// Prints the slides the print options choose (all, or the ranges in their order), or slides
// `from`..`to` when given, to the presentation's printer.
void printSlides(OpenPresentation& p, int from = 0, int to = 0);

} // namespace corvane::office::powerpoint
