// Memory of the window's undo history: the 16 MiB image opened, then row edits made through the
// row editor as a user makes them (double click, type the record, Enter). Prints the image's
// size, the history's bytes and steps, and the process's peak resident memory against the
// window's budget of three times the image plus 60 MiB.
//   undo_memory [EDITS...] [program]   (default: 30); run each count alone for its own peak;
//   with "program", View > Program is opened once the edits are made, and the peak includes it;
//   with "widest", the widest test image (clean, 1.27 million program words) takes the place of
//   the 16 MiB one (whose rows hold more words than their count says)
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/io/atomic_writer.h"
#include "modal_driver.h"
#include "scripted_prompter.h"
#include "test_images.h"
#include "ui/main_form.h"

using namespace tarnwick;

namespace {

// Peak resident memory of this process so far, in KiB (VmHWM).
long PeakKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void EditRow(ui::MainForm &window, int rowIndex, const QString &record)
{
    auto *list = window.findChild<QListView *>(QStringLiteral("ListFile"));
    const QRect rect = list->visualRect(list->model()->index(rowIndex, 0));
    list->scrollTo(list->model()->index(rowIndex, 0));
    testing::ModalDriver driver([&record](QWidget *editor) {
        auto *line = editor->findChild<QLineEdit *>(QStringLiteral("CorrectRow"));
        line->selectAll();
        line->insert(record); // typing 4,000 characters one key at a time would time the keys
        QTest::keyClick(line, Qt::Key_Return);
    });
    const QRect shown = list->visualRect(list->model()->index(rowIndex, 0));
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, shown.isValid() ? shown.center() : rect.center());
    QTest::mouseDClick(
        list->viewport(), Qt::LeftButton, {}, shown.isValid() ? shown.center() : rect.center());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::vector<int> runs;
    bool program = false, widest = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "program")
            program = true;
        else if (std::string(argv[i]) == "widest")
            widest = true;
        else
            runs.push_back(std::stoi(argv[i]));
    }
    if (runs.empty())
        runs = {30};

    namespace fs = std::filesystem;
    const fs::path path =
        fs::temp_directory_path() / ("tarnwick-undo-memory-" + std::to_string(::getpid()) + ".hex");
    double imageMib = 0;
    { // gone before the window opens, so the peak is the window's own
        std::string image;
        for (const bench::ImageShape &shape : bench::Shapes()) {
            if (widest && shape.name == "widest")
                image = bench::MakeImage(shape, bench::Layout::Inhx16);
        }
        if (!widest)
            image = bench::MakeHugeImage();
        if (io::WriteFileAtomic(path.string(), image))
            return 2;
        imageMib = static_cast<double>(image.size()) / (1 << 20);
    }

    std::printf(
        "image: %.1f MiB; budget: 3 x image + 60 MiB = %.1f MiB\n", imageMib, 3 * imageMib + 60);
    std::printf("%-6s %-14s %-8s %s\n", "edits", "history MiB", "steps", "peak resident MiB");
    for (int edits : runs) {
        testing::ScriptedPrompter prompter;
        ui::MainForm window(prompter);
        window.show();
        window.openImage(path.string());
        QApplication::processEvents();
        const workspace::Workspace &ws = window.workspace();
        for (int edit = 0; edit < edits; ++edit) {
            // Each edit rewrites another row with the record of its own, a digit changed.
            const int rowIndex = 1 + edit % (ws.RowCount() - 2);
            std::string record(records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]));
            record[9] = record[9] == '0' ? '1' : '0';
            EditRow(window, rowIndex, QString::fromLatin1(record.data(), record.size()));
        }
        if (program) {
            window.Program_Click();
            QApplication::processEvents();
        }
        std::printf("%-6d %-14.1f %-8zu %.1f\n", edits,
            static_cast<double>(window.history().bytes()) / (1 << 20), window.history().size(),
            static_cast<double>(PeakKib()) / 1024);
        window.workspace().Modified = false; // leave without the save question
    }
    fs::remove(path);
    return 0;
}
