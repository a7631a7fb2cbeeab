// A Prompter for window tests: records every question and answers from queues.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/workspace/prompter.h"

namespace tarnwick::testing {

class ScriptedPrompter : public workspace::Prompter
{
public:
    struct Question
    {
        std::string text;
        workspace::Buttons buttons;
        workspace::Icon icon;
    };

    std::vector<Question> questions;
    // Empty queue: OK for an OK box, No for Yes/No, Cancel for Yes/No/Cancel.
    std::deque<workspace::Answer> answers;
    // Empty queue: the dialog was cancelled.
    std::deque<std::string> openPaths, savePaths;
    // Runs while the question is open, to look at the window behind it.
    std::function<void(const Question &)> whileAsking;

    workspace::Answer ask(
        const std::string &text, workspace::Buttons buttons, workspace::Icon icon) override
    {
        questions.push_back({text, buttons, icon});
        if (whileAsking)
            whileAsking(questions.back());
        if (!answers.empty()) {
            const workspace::Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        switch (buttons) {
        case workspace::Buttons::Ok:
            return workspace::Answer::Ok;
        case workspace::Buttons::YesNo:
            return workspace::Answer::No;
        case workspace::Buttons::YesNoCancel:
            break;
        }
        return workspace::Answer::Cancel;
    }

    std::optional<std::string> chooseOpenPath(const std::string &) override
    {
        return next(openPaths);
    }
    std::optional<std::string> chooseSavePath(const std::string &) override
    {
        return next(savePaths);
    }

private:
    static std::optional<std::string> next(std::deque<std::string> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        std::string path = queue.front();
        queue.pop_front();
        return path;
    }
};

} // namespace tarnwick::testing
