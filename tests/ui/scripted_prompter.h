// A Prompter for window tests: records every question and answers from queues.
#pragma once

#include <deque>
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
    std::deque<workspace::Answer> answers;            // Ok when it runs dry
    std::deque<std::optional<std::string>> openPaths; // nullopt when it runs dry: cancelled
    std::deque<std::optional<std::string>> savePaths;

    workspace::Answer ask(
        const std::string &text, workspace::Buttons buttons, workspace::Icon icon) override
    {
        questions.push_back({text, buttons, icon});
        if (answers.empty())
            return workspace::Answer::Ok;
        const workspace::Answer answer = answers.front();
        answers.pop_front();
        return answer;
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
    static std::optional<std::string> next(std::deque<std::optional<std::string>> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        std::optional<std::string> path = queue.front();
        queue.pop_front();
        return path;
    }
};

} // namespace tarnwick::testing
