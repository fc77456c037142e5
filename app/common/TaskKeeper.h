#pragma once

#include <QCoro/QCoroTask>
#include <algorithm>
#include <vector>

/// Holds the coroutines a service starts and does not await, so none of them is left unowned.
/// Finished ones are dropped on the next call. A task that outlives its owner must check, after
/// each suspension, that the owner still lives (a QPointer or a weak life token).
class TaskKeeper {
public:
    void keep(QCoro::Task<> task) {
        prune();
        if (!task.isReady())
            m_tasks.push_back(std::move(task));
    }

private:
    void prune() {
        std::erase_if(m_tasks, [](const QCoro::Task<> &t) { return t.isReady(); });
    }
    std::vector<QCoro::Task<>> m_tasks;
};
