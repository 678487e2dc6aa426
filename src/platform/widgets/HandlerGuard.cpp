/*
 * Turns the exception being handled into a message for the error box.
 */
#include "platform/widgets/HandlerGuard.h"

#include "platform/Error.h"
#include "platform/widgets/Application.h"

#include <QString>

namespace platform {

void showCurrentError()
{
    try {
        // Rethrows the current exception to sort it by type; with none active, this would
        // terminate the program.
        throw;
    } catch (const Error &error) {
        Application::showError(Application::errorText(error.text()));
    } catch (const std::exception &error) {
        Application::showError(Application::errorText(error.what()));
    } catch (...) {
        Application::showError(QStringLiteral("Unknown error"));
    }
}

} // namespace platform
