#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The test classes of the training tests register here and run one after the other.
namespace trainingtests {

using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<Factory> &registry();

template <typename T> struct Register
{
    Register()
    {
        registry().push_back([] { return std::make_unique<T>(); });
    }
};

} // namespace trainingtests

#define TRAINING_TEST_CLASS(T) static const trainingtests::Register<T> registerTest##T
