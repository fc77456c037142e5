#pragma once

#include <QCoro/QCoroTask>
#include <memory>

/// Keeps the outcome of a task for the test to read once it is done.
template <class T> struct Outcome {
    bool done = false;
    T value{};
};

template <class T> QCoro::Task<> captureInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    out->value = co_await task;
    out->done = true;
}

/// Starts `task` and returns where its result lands.
template <class T> std::shared_ptr<Outcome<T>> track(QCoro::Task<T> task) {
    auto out = std::make_shared<Outcome<T>>();
    captureInto(std::move(task), out);
    return out;
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::shared_ptr<bool> done) {
    co_await task;
    *done = true;
}

inline std::shared_ptr<bool> track(QCoro::Task<> task) {
    auto done = std::make_shared<bool>(false);
    captureVoid(std::move(task), done);
    return done;
}
