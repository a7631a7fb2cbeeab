// Benchmarks of the core on the test images, in bytes of image file per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string_view>
#include <unistd.h>

#include "core/disasm/asm_file.h"
#include "core/disasm/listing.h"
#include "core/io/atomic_writer.h"
#include "core/transform/layout_conversion.h"
#include "core/transform/pin_relocation.h"
#include "core/workspace/image_file.h"
#include "core/workspace/open_save.h"
#include "core/workspace/verify.h"
#include "scripted_prompter.h"
#include "test_images.h"

using namespace tarnwick;
using workspace::Workspace;

namespace {

struct Image
{
    std::string name;  // e.g. widest-inhx16
    std::string bytes; // the file's bytes
    std::string path;  // the same bytes on disk
};

// The image opened as the window opens it.
Workspace Opened(const Image &image)
{
    Workspace ws;
    testing::ScriptedPrompter prompter;
    workspace::StartUp(ws, prompter);
    workspace::OpenPath(ws, prompter, image.path);
    return ws;
}

// One job of the core; the loop runs it once per iteration.
struct Job
{
    const char *name;
    std::function<void(benchmark::State &, const Image &)> run;
};

const Job kJobs[] = {
    // Opening: reading the file, listing the rows and verifying them.
    {"open",
        [](benchmark::State &state, const Image &image) {
            testing::ScriptedPrompter prompter;
            for (auto _ : state) {
                Workspace ws;
                workspace::StartUp(ws, prompter);
                if (!workspace::OpenPath(ws, prompter, image.path)) {
                    state.SkipWithError("the image cannot be opened");
                    break;
                }
                benchmark::DoNotOptimize(ws.Rows);
            }
        }},
    // Verification alone, as after an edit.
    {"verify",
        [](benchmark::State &state, const Image &image) {
            Workspace ws = Opened(image);
            if (!ws.Clean()) {
                state.SkipWithError("the image is not clean");
                return;
            }
            for (auto _ : state) {
                workspace::Verify(ws);
                benchmark::DoNotOptimize(ws.Facts.faults.data());
            }
        }},
    // The bytes a save writes, in the pieces it hands to the file.
    {"save_bytes",
        [](benchmark::State &state, const Image &image) {
            const Workspace ws = Opened(image);
            for (auto _ : state) {
                std::size_t size = 0;
                workspace::ForEachImagePiece(ws.Rows, [&size](std::string_view piece) {
                    benchmark::DoNotOptimize(piece.data());
                    size += piece.size();
                });
                benchmark::DoNotOptimize(size);
            }
        }},
    // Layout conversion of the whole image; each iteration starts from the opened rows. The
    // copy is assigned into the same rows, so neither making nor freeing it is timed.
    {"convert",
        [](benchmark::State &state, const Image &image) {
            const Workspace opened = Opened(image);
            testing::ScriptedPrompter prompter;
            Workspace ws;
            for (auto _ : state) {
                state.PauseTiming();
                ws = opened;
                state.ResumeTiming();
                if (transform::ConvertLayout(ws, prompter).refused) {
                    state.SkipWithError("the image cannot be converted");
                    break;
                }
                benchmark::DoNotOptimize(ws.Rows);
            }
        }},
    // Pin relocation to another pin over the program rows.
    {"relocate",
        [](benchmark::State &state, const Image &image) {
            const Workspace opened = Opened(image);
            if (opened.IoPin == workspace::kNoPin) {
                state.SkipWithError("the image drives no port B pin");
                return;
            }
            testing::ScriptedPrompter prompter;
            Workspace ws;
            for (auto _ : state) {
                state.PauseTiming();
                ws = opened; // reuses the rows' storage: no row is freed while timed
                state.ResumeTiming();
                // Moved whatever port B is written from, so every image measures a whole move.
                transform::MovePin(ws, prompter, (opened.IoPin + 1) % workspace::kNoPin,
                    transform::Unproven::Move);
                benchmark::DoNotOptimize(ws.Rows);
            }
        }},
    // The disassembly listing and the bytes of its file.
    {"disasm",
        [](benchmark::State &state, const Image &image) {
            const Workspace ws = Opened(image);
            for (auto _ : state) {
                const std::vector<std::string> lines = disasm::BuildDisassembly(ws);
                std::string bytes; // the file's lines, as the window once joined them to save
                for (std::size_t index = 2; index < lines.size(); ++index)
                    bytes.append(lines[index]).append("\r\n");
                benchmark::DoNotOptimize(bytes.data());
            }
        }},
    // The listing file's bytes in pieces, as tarnwick-cli writes them.
    {"disasm_file",
        [](benchmark::State &state, const Image &image) {
            const Workspace ws = Opened(image);
            for (auto _ : state) {
                std::size_t size = 0;
                disasm::ForEachAsmFilePiece(ws, [&size](std::string_view piece) {
                    benchmark::DoNotOptimize(piece.data());
                    size += piece.size();
                });
                benchmark::DoNotOptimize(size);
            }
        }},
};

} // namespace

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    std::vector<Image> images;
    for (const auto &shape : bench::Shapes()) {
        for (bench::Layout layout : {bench::Layout::Inhx8m, bench::Layout::Inhx16}) {
            Image image{shape.name + "-" + bench::FileTag(layout), bench::MakeImage(shape, layout),
                (folder / bench::FileName(shape, layout)).string()};
            if (const auto failure = io::WriteFileAtomic(image.path, image.bytes)) {
                std::fprintf(stderr, "%s: %s\n", failure->path.c_str(), failure->reason.c_str());
                return 2;
            }
            images.push_back(std::move(image));
        }
    }
    for (const Job &job : kJobs) {
        for (const Image &image : images) {
            benchmark::RegisterBenchmark((std::string(job.name) + "/" + image.name).c_str(),
                [&job, &image](benchmark::State &state) {
                    job.run(state, image);
                    state.SetBytesProcessed(
                        state.iterations() * static_cast<std::int64_t>(image.bytes.size()));
                })
                ->Unit(benchmark::kMicrosecond);
        }
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
