// A front end for tests: records every question and event and answers from a script.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/io/io_failure.h"
#include "core/port/front_end.h"
#include "ui/failure_text.h"

namespace tarnwick::testing {

// Stands in for the front end in tests. Each override records its call in a public field and takes
// its answer from the matching queue. Once a queue is empty, it falls back to a fixed answer.
class ScriptedPrompter : public port::FrontEnd
{
public:
    // One recorded call to ask. Calls are kept in the order they were made.
    struct Question
    {
        std::string text;
        port::Buttons buttons;
        port::Icon icon;
    };

    std::vector<Question> questions;
    // Each ask call takes one answer from the front, including the asks made by reportFailure and
    // by both offers.
    std::deque<port::Answer> answers;                            // default: Ok / No
    std::deque<std::optional<std::string>> openPaths, savePaths; // default: cancelled
    // Each dialog is counted even when its path queue is empty and it reports cancellation.
    int openDialogs = 0, saveDialogs = 0;
    // Runs while the question is open, to look at the window behind it.
    std::function<void(const Question &)> whileAsking;

    std::vector<io::IoFailure> failures;     // also asked, worded as the window words them
    std::vector<port::RowRange> changedRows; // one range per rowsChanged
    std::function<void()> onStatusChanged;   // each runs when its event arrives
    std::function<void()> onRowsAboutToChange;
    std::function<void()> onPinSelectorChanged;

    // The question is recorded before the hook runs, so whileAsking sees it as questions.back();
    // only after that is a scripted answer taken. With answers empty, a lone Ok button gives Ok
    // and every other button set gives No.
    port::Answer ask(const std::string &text, port::Buttons buttons, port::Icon icon) override
    {
        questions.push_back({text, buttons, icon});
        if (whileAsking)
            whileAsking(questions.back());
        if (!answers.empty()) {
            const port::Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == port::Buttons::Ok ? port::Answer::Ok : port::Answer::No;
    }

    std::optional<std::string> chooseOpenPath(const std::string &) override
    {
        ++openDialogs;
        return next(openPaths);
    }

    std::optional<std::string> chooseSavePath(const std::string &) override
    {
        ++saveDialogs;
        return next(savePaths);
    }

    // The failure goes into failures and its wording into questions. The answer ask takes from the
    // queue is used up but not returned.
    void reportFailure(const io::IoFailure &failure) override
    {
        failures.push_back(failure);
        ask(ui::FailureText(failure), port::Buttons::Ok, port::Icon::Critical);
    }

    // Asked as the window asks them.
    port::Answer offerWritingInPlace(const io::IoFailure &failure) override
    {
        failures.push_back(failure);
        return ask(
            ui::InPlaceOfferText(failure), port::Buttons::YesNoDefaultNo, port::Icon::Exclamation);
    }
    // Unlike the failure calls, nothing is stored in failures; the question is only recorded in
    // questions.
    port::Answer askPuttingBackKeptCopy(
        const std::string &fileName, const std::string &copy) override
    {
        return ask(ui::KeptCopyQuestionText(fileName, copy), port::Buttons::YesNoDefaultNo,
            port::Icon::Exclamation);
    }

    void statusChanged() override { run(onStatusChanged); }
    void rowsAboutToChange() override { run(onRowsAboutToChange); }
    // The only event with no hook: each range is appended, so tests can count how many times it
    // arrived.
    void rowsChanged(port::RowRange range) override { changedRows.push_back(range); }
    void pinSelectorChanged() override { run(onPinSelectorChanged); }

    // Returns an empty string when nothing has been asked yet.
    std::string lastText() const
    {
        return questions.empty() ? std::string() : questions.back().text;
    }

private:
    static void run(const std::function<void()> &hook)
    {
        if (hook)
            hook();
    }

    // Takes the queue by reference and pops its front, so each scripted path is handed out once.
    // An empty queue gives nullopt, which the dialogs report as a cancelled choice.
    static std::optional<std::string> next(std::deque<std::optional<std::string>> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        auto value = queue.front();
        queue.pop_front();
        return value;
    }
};

} // namespace tarnwick::testing
