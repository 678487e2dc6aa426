#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The test classes of one executable register here and run one after the other.
namespace testmain {

using Factory = std::function<std::unique_ptr<QObject>()>;

std::vector<Factory> &registry();

template <typename T> struct Register
{
    Register()
    {
        registry().push_back([] { return std::make_unique<T>(); });
    }
};

} // namespace testmain

#define TIKTON_TEST_CLASS(T) static const testmain::Register<T> registerTest##T
