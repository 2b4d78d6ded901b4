/*
 * Keeps one process-wide handler without a lock.
 */
#include "platform/core/yield_point.h"

namespace host {

namespace {

// Created on first use, so static initialisers elsewhere can already install a handler.
std::function<void()>& handler() {
    static std::function<void()> instance;
    return instance;
}

}  // namespace

void yieldPoint() {
    if (handler())
        handler()();
}

void setYieldHandler(std::function<void()> h) {
    handler() = std::move(h);
}

}  // namespace host
