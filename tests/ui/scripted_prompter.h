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
    std::deque<workspace::Answer> answers;                       // an empty queue answers Cancel
    std::deque<std::optional<std::string>> openPaths, savePaths; // empty: the user cancels

    workspace::Answer ask(
        const std::string &text, workspace::Buttons buttons, workspace::Icon icon) override
    {
        questions.push_back({text, buttons, icon});
        return take(answers, workspace::Answer::Cancel);
    }
    std::optional<std::string> chooseOpenPath(const std::string &) override
    {
        return take(openPaths, std::optional<std::string>());
    }
    std::optional<std::string> chooseSavePath(const std::string &) override
    {
        return take(savePaths, std::optional<std::string>());
    }

private:
    template <typename T> static T take(std::deque<T> &queue, T otherwise)
    {
        if (queue.empty())
            return otherwise;
        T front = queue.front();
        queue.pop_front();
        return front;
    }
};

} // namespace tarnwick::testing
