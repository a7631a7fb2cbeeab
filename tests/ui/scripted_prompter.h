// A Prompter for window tests: records every message and answers from queues.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/workspace/prompter.h"

namespace tarnwick::test {

// Every ask is recorded in asked before it is answered, so a test also sees questions that got the
// default answer.
class ScriptedPrompter : public workspace::Prompter
{
public:
    struct Asked
    {
        std::string text;
        workspace::Buttons buttons;
        workspace::Icon icon;
    };

    std::vector<Asked> asked;
    std::deque<workspace::Answer> answers; // an empty queue answers Ok, or Cancel to a question
    std::deque<std::optional<std::string>> openPaths, savePaths; // empty: cancelled

    // Queued answers are used in order. Once the queue is empty, an Ok-only message gets Ok, and
    // any other button set gets Cancel; a YesNo question with nothing queued is cancelled.
    workspace::Answer ask(
        const std::string &text, workspace::Buttons buttons, workspace::Icon icon) override
    {
        asked.push_back({text, buttons, icon});
        if (!answers.empty()) {
            const workspace::Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == workspace::Buttons::Ok ? workspace::Answer::Ok
                                                 : workspace::Answer::Cancel;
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
    // Pops the front entry. An empty queue gives nullopt, the same as a queued nullopt, which the
    // caller takes as a cancelled dialog.
    static std::optional<std::string> next(std::deque<std::optional<std::string>> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        std::optional<std::string> path = queue.front();
        queue.pop_front();
        return path;
    }
};

} // namespace tarnwick::test
