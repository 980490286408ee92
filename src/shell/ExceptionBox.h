#pragma once
// The class library's exception box: what an error that ends a handler shows. Titled with the
// application's name; an error without a message shows an empty box.
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>

namespace shell {

void showExceptionBox(const QString& message);
// Tests install a handler that records the messages instead of showing a box; empty restores the box.
void setExceptionBoxHandler(std::function<void(const QString&)> handler);
// The message of the exception in flight (call inside a catch block); empty for one of unknown kind.
QString currentExceptionMessage();

// Runs fn; an exception that escapes it is shown in the exception box. Returns false when one did.
template <class Fn>
bool guarded(Fn&& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        showExceptionBox(currentExceptionMessage());
        return false;
    }
}

// A slot that runs fn behind guarded(): an error ends the handler in the exception box, never the program.
template <class Fn>
auto guardedSlot(Fn fn)
{
    return [fn](auto&&... args) {
        guarded([&] {
            if constexpr (std::is_invocable_v<const Fn&, decltype(args)...>)
                fn(args...);
            else
                fn(); // the signal's arguments are not wanted
        });
    };
}

} // namespace shell
