/*
 * Connects the reaction drill window to the main form, the training settings, the drills' lists
 * and the learner's record. Choosing the menu item builds the window once and hands it hooks that
 * call back here: pool() supplies weighted candidates, send() plays an item sign by sign, and the
 * round-ended hook stores the result through the copy session. The hooks read the settings and the
 * layout when they run, so changes made while the window exists reach later calls.
 */
#include "ui/RecognitionPractice.h"

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/Services.h"
#include "platform/StrToInt.h"
#include "platform/widgets/HandlerGuard.h"
#include "settings/TrainingSheet.h"
#include "settings/Unit2.h"
#include "sound/Band.h"
#include "training/material/Material.h"
#include "ui/CopySession.h"
#include "ui/OperatingDrills.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <string_view>

namespace material = training::material;

namespace {

// Words of at most this many letters are short enough to be known at once.
constexpr std::size_t ShortWord = 5;
// Words and calls a round draws from.
constexpr int PoolSize = 200;

} // namespace

RecognitionPractice::RecognitionPractice(TForm1 *form, CopySession *copy)
    : QObject(form), m_form(form), m_copy(copy)
{
    setObjectName(QStringLiteral("RecognitionPractice"));
    QMenu *menu = form->N2;
    item = new QAction(QStringLiteral("Узнавание"), menu);
    item->setObjectName(QStringLiteral("RecognitionItem"));
    menu->addAction(item);
    connect(item, &QAction::triggered, this, platform::guarded(this, &RecognitionPractice::open));
}

RecognitionPractice::~RecognitionPractice() = default;

void RecognitionPractice::open()
{
    // The window is built at the first opening and kept, so a later call only raises or shows it.
    // The hooks capture this object, which also owns the window.
    if (!m_window) {
        reaction::ReactionHooks hooks;
        hooks.send = [this](const std::string &item) { return send(item); };
        hooks.pool = [this](reaction::Source source) { return pool(source); };
        hooks.sources = {reaction::Source::Signs, reaction::Source::Words, reaction::Source::Calls};
        hooks.clock = platform::services().clock;
        hooks.roundEnded = [this](const record::ReactionRound &round) {
            record::Record *rec = m_copy->openRecord();
            // The hook reports failure by throwing: the message goes to the result window, and the
            // round is still shown there.
            if (rec == nullptr)
                throw record::Error("Журнал занятий недоступен: раунд не сохранён.");
            record::ReactionRound stored = round;
            rec->addReactionRound(stored);
        };
        hooks.dotMs = [] { return int(platform::strToInt(Form2->Edit2->text())); };
        // The layout is read from the visibility of BitBtn4: hidden means Latin. pool() uses the
        // same test, so the two agree.
        hooks.latin = [this] { return m_form->BitBtn4->isHidden(); };
        m_window = std::make_unique<reaction::ReactionWindow>(std::move(hooks), m_form);
    }
    m_window->open();
}

double RecognitionPractice::send(const std::string &item)
{
    platform::Services &services = platform::services();
    // The band object lives until the function returns, so it spans the whole item, not one sign.
    const sound::ScopedBand band(services.sound, m_form->FBand, m_form->BandSignalNow(),
                                 std::uint64_t(services.clock->timeOfDayMs()));
    // The cut is checked before each sign, so after a stop no further sign of a word or call is
    // begun. A character for which ItemSymvol gives 0 is skipped.
    for (const char c : item) {
        if (m_window && m_window->sendingCut())
            break;
        const char symvol = ItemSymvol(c);
        if (symvol != 0)
            m_form->PlaySymvol_1(std::string_view(&symvol, 1));
    }
    // The clock is read after the closing gap. With a reading of 5000 ms and a gap of 180 ms the
    // result is 4820 ms, so the gap does not count as reaction time.
    return services.clock->nowMs() - m_form->ClosingGapMs();
}

std::vector<training::ReactionCandidate> RecognitionPractice::pool(reaction::Source source)
{
    std::vector<training::ReactionCandidate> candidates;
    const bool latin = m_form->BitBtn4->isHidden();
    const std::uint64_t seed = std::uint64_t(platform::services().clock->timeOfDayMs());
    switch (source) {
    case reaction::Source::Signs: {
        const training::GroupOptions options = Form2->TabSheet7->GroupOptions();
        // An empty choice of signs means the full set, not an empty pool.
        const training::SignSet set =
            options.signs.empty() ? training::SignSet::all() : options.signs;
        std::vector<std::string> signs;
        for (const char sign : set.textIn(latin))
            signs.emplace_back(1, sign);
        const std::vector<double> weights = Form2->TabSheet7->WeightedBox->isChecked()
                                                ? weightsOf(signs)
                                                : std::vector<double>(signs.size(), 1.0);
        // Both vectors have the same length and order, so index i joins a sign to its weight.
        for (std::size_t i = 0; i < signs.size(); ++i)
            candidates.push_back({signs[i], weights[i]});
        break;
    }
    case reaction::Source::Words: {
        material::Request request;
        request.kind = material::Kind::Words;
        request.latin = latin;
        request.count = PoolSize;
        request.seed = seed;
        try {
            // PoolSize is the number asked for before filtering. Long and repeated words are
            // dropped, so the pool may be smaller or even empty; dropping repeats keeps a word
            // drawn twice from being twice as likely in the round.
            for (const std::string &word : material::draw(m_form->FDrills->lists(), request).groups)
                if (word.size() <= ShortWord &&
                    std::none_of(candidates.begin(), candidates.end(),
                                 [&word](const auto &c) { return c.item == word; }))
                    candidates.push_back({word, 1.0});
        } catch (const material::ListError &error) {
            throw platform::Error(error.what());
        }
        break;
    }
    case reaction::Source::Calls: {
        material::CallDraw calls(seed);
        // Calls are not checked for repeats, so the pool has exactly PoolSize entries.
        for (int i = 0; i < PoolSize; ++i)
            candidates.push_back({calls.next(), 1.0});
        break;
    }
    }
    return candidates;
}

// Works in two passes, because the slowest mean must be known before signs without one can be
// weighted. The result has one weight per input sign in the same order; each string must hold at
// least one character. If the record is absent or cannot be read, the weights stay equal and the
// drill still runs.
std::vector<double> RecognitionPractice::weightsOf(const std::vector<std::string> &signs)
{
    std::vector<double> weights(signs.size(), 1.0);
    record::Record *rec = m_copy->openRecord();
    if (rec == nullptr)
        return weights;
    std::vector<record::ReactionMean> means;
    try {
        means = rec->reactionMeans();
    } catch (const record::Error &) {
        return weights;
    }
    // The record keeps signs as heard: a Latin letter under its Cyrillic twin. Words and calls
    // are kept there too, as wholes: they are none of the pool's signs.
    std::vector<const record::ReactionMean *> found(signs.size(), nullptr);
    double slowest = 0;
    for (std::size_t i = 0; i < signs.size(); ++i) {
        const QString heard = platform::fromWindows1251(std::string(1, ItemSymvol(signs[i][0])));
        const auto mean = std::find_if(means.begin(), means.end(),
                                       [&heard](const auto &m) { return m.sign == heard; });
        if (mean == means.end() || mean->answers == 0)
            continue;
        // These pointers refer into means, which must not change until the weights are computed.
        found[i] = &*mean;
        slowest = std::max(slowest, mean->meanMs);
    }
    if (slowest <= 0)
        return weights;
    for (std::size_t i = 0; i < signs.size(); ++i) {
        // A second is a weight of 1; a sign never answered right weighs as the slowest.
        weights[i] = std::clamp((found[i] ? found[i]->meanMs : slowest) / 1000.0, 0.25, 4.0);
    }
    return weights;
}
