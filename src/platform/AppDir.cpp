#include "platform/AppDir.h"

#include "platform/Services.h"

namespace platform {

namespace {

// The program's folder replaced by a test's own; the record as the paths underneath say.
class TestAppDir : public Paths
{
public:
    QString appDir() const override { return m_appDir.isEmpty() ? under().appDir() : m_appDir; }
    QString recordPath() const override { return under().recordPath(); }

    QString m_appDir;         // empty: the folder of the paths underneath
    Paths *m_under = nullptr; // the registry's paths before these; nullptr: the system's

private:
    const Paths &under() const { return m_under != nullptr ? *m_under : systemPaths(); }
};

} // namespace

void setAppDirForTesting(const QString &path)
{
    static TestAppDir testPaths;
    Services &registry = services();
    if (path.isEmpty()) {
        // The registry may be given these back later by whoever saved it meanwhile: they then
        // answer as the paths underneath.
        testPaths.m_appDir.clear();
        if (registry.paths == &testPaths)
            registry.paths = testPaths.m_under;
        return;
    }
    if (registry.paths != &testPaths) {
        testPaths.m_under = registry.paths;
        registry.paths = &testPaths;
    }
    testPaths.m_appDir = path;
}

} // namespace platform
