// A Prompter for window tests: records every question and answers from a script.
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
    std::deque<workspace::Answer> answers;                       // default: Ok / No
    std::deque<std::optional<std::string>> openPaths, savePaths; // default: cancelled
    int openDialogs = 0, saveDialogs = 0;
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
        return buttons == workspace::Buttons::Ok ? workspace::Answer::Ok : workspace::Answer::No;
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

    std::string lastText() const
    {
        return questions.empty() ? std::string() : questions.back().text;
    }

private:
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
