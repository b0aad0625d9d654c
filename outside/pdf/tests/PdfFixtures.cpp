/*
 * Builds test inputs and runs the outside tools the tests check against. writeEmfPage draws a
 * sample metafile page with a frame, a filled box, a gradient bitmap and lines of text. runProgram
 * spawns a program found on the path and collects its standard output and error through one pipe;
 * qpdfCheck and renderPage build on it to run "qpdf --check" and pdftoppm. renderPage reads back
 * the binary PPM that pdftoppm writes and returns an empty Image on any failure, so callers can
 * skip when the tool is absent.
 */
#include "outside/pdf/tests/PdfFixtures.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/emf/EmfWriter.h"

// Declared here so posix_spawnp can hand the child this process's environment, which lets the
// spawned tools see the same PATH and locale.
extern char** environ;

namespace pdf::test {

using namespace corvane::emf;

std::string writeEmfPage(const std::string& path, const std::u16string& text, int widthPx,
                         int heightPx)
{
    EmfWriter w(widthPx, heightPx, 96);
    const uint32_t pen = w.createPen(0, 2, 0x00404040);
    w.selectObject(pen);
    w.selectObject(NULL_BRUSH);
    // The frame is inset 48 pixels on each side, half an inch at 96 dpi. For the default 816 ×
    // 1056 page it spans 48..768 × 48..1008.
    w.rectangle({48, 48, widthPx - 48, heightPx - 48});
    const uint32_t brush = w.createBrush(0, 0x00F0D0A0);
    w.selectObject(brush);
    w.rectangle({96, 200, widthPx / 2, 320});

    DibImage image;
    image.width = 32;
    image.height = 32;
    // A 32 × 32 gradient stored as three bytes per pixel. The first byte rises with x (0, 8, …
    // 248), the second rises with y, and the third falls with x from 255 down to 131.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            image.pixels.push_back(static_cast<uint8_t>(x * 8));
            image.pixels.push_back(static_cast<uint8_t>(y * 8));
            image.pixels.push_back(static_cast<uint8_t>(255 - x * 4));
        }
    // The 32-pixel bitmap is stretched to 160 × 160 pixels, near the right edge of the page.
    w.stretchDIBits({widthPx - 260, 200, widthPx - 100, 360}, image);

    const uint32_t font = w.createFont({.height = -21, .faceName = u"Arial"});
    w.selectObject(font);
    w.setBkMode(1);
    w.setTextColor(0);
    int y = 100;
    size_t start = 0;
    // The loop runs while start <= size, so empty text or a trailing newline still draws one empty
    // line. For "a\nb", "a" is drawn at y 100 and "b" at y 132. When find returns npos, min makes
    // end the text's size, start becomes size + 1, and the loop ends.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(u'\n', start), text.size());
        w.text(96, y, std::u16string_view(text).substr(start, end - start));
        y += 32;
        start = end + 1;
    }
    w.save(path);
    return path;
}

std::unique_ptr<QPDF> openPdf(const std::string& path, const std::string& password)
{
    auto pdf = std::make_unique<QPDF>();
    // An empty password is passed as nullptr, so qpdf opens the file without one.
    pdf->processFile(path.c_str(), password.empty() ? nullptr : password.c_str());
    return pdf;
}

int runProgram(std::vector<std::string> args, std::string* output)
{
    // Standard output and error both go to the write end of one pipe. The child closes its copy of
    // the read end.
    int pipes[2];
    if (pipe(pipes) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading. Otherwise read would never see end of file,
    // because the parent itself would still hold the pipe open.
    close(pipes[1]);
    std::string text;
    std::array<char, 4096> buffer;
    ssize_t n;
    // The whole output is drained before waitpid. A child that fills the pipe therefore cannot
    // block while the parent waits for it to exit.
    while ((n = read(pipes[0], buffer.data(), buffer.size())) > 0)
        text.append(buffer.data(), static_cast<size_t>(n));
    close(pipes[0]);
    // When the spawn failed, -1 is returned and `output` is left as it was.
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (output)
        *output = std::move(text);
    // A child ended by a signal rather than by exit also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int qpdfCheck(const std::string& path, const std::string& password, std::string* output)
{
    std::vector<std::string> args = {"qpdf", "--check"};
    if (!password.empty())
        args.push_back("--password=" + password);
    args.push_back(path);
    const int status = runProgram(std::move(args), output);
    // Only a failed spawn gives a negative status. Any exit status from qpdf itself, including a
    // non-zero one, is returned to the caller.
    if (status < 0)
        throw std::runtime_error("cannot start qpdf");
    return status;
}

Image renderPage(const std::string& pdfPath, const std::string& prefix, int page)
{
    const std::string n = std::to_string(page);
    // Rendering at 72 dpi makes one pixel equal one point, so a Letter page comes out 612 × 792.
    // With -singlefile the output is prefix.ppm, with no page-number suffix.
    if (runProgram({"pdftoppm", "-r", "72", "-f", n, "-l", n, "-singlefile", pdfPath, prefix}) != 0)
        return {};
    std::ifstream in(prefix + ".ppm", std::ios::binary);
    std::string magic;
    Image image;
    int max = 0;
    // The P6 header is the magic, the width, the height and the largest sample value. The in.get()
    // that follows eats the single whitespace byte before the pixel data.
    if (!(in >> magic >> image.width >> image.height >> max) || magic != "P6")
        return {};
    in.get();
    image.rgb.assign(std::istreambuf_iterator<char>(in), {});
    // The byte count must be exactly width × height × 3; for 612 × 792 that is 1,454,112. A
    // truncated file, or two-byte samples, gives a different size and an empty image.
    if (image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
        return {};
    return image;
}

} // namespace pdf::test
