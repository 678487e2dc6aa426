#pragma once

// The items of an audio lesson: what sounds as Morse and what the voice says after it. A lesson's
// signs one at a time, words made only of its signs, or callsigns; drawn from a seed.

#include "speech/Speech.h"
#include "training/material/Material.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {

enum class CourseKind
{
    Signs, // the lesson's signs, one an item
    Words, // words of the word list made only of the lesson's signs (all words without a lesson)
    Calls  // callsigns, spoken letter by letter in English as they are read on the air
};

struct CourseRequest
{
    CourseKind kind = CourseKind::Signs;
    std::optional<int> lesson; // the first N signs of the learning order; none: every sign
    int items = 20;
    bool latin = false; // Latin letters and English answers; calls are Latin whatever this says
    std::uint64_t seed = 0;
};

// What a request cannot be made into: a lesson whose signs make no word, say. what() in Russian.
class CourseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct CourseItem
{
    std::string sent;          // Windows-1251, one group without blanks, as the keyer sends it
    std::string spoken;        // UTF-8, what the voice says
    speech::Language language; // the voice that says it
};

// The silences of a lesson around each answer, and whether the Morse comes again after it.
struct CoursePauses
{
    double beforeAnswerMs = 1500; // after the Morse, for the learner's own answer
    double afterAnswerMs = 1500;  // after the spoken answer
    bool repeat = false;          // the Morse once more after the answer
};

// Throws CourseError, or training::material::ListError for a word list that can't be used.
std::vector<CourseItem> courseItems(const CourseRequest &request,
                                    const training::material::Lists &lists);

// A lesson ready to play: its items, each one's answer as a mono 16-bit PCM WAV image at the
// render's rate (empty where the voice said nothing), and the pauses.
struct CoursePlan
{
    std::vector<CourseItem> items;
    std::vector<std::vector<std::uint8_t>> answers;
    CoursePauses pauses;
};

// The items of the request with their answers said by speaker at rateHz, as loud as the tones:
// the speech's RMS that of a full-scale tone (0.707) as far as its peaks allow. Throws as
// courseItems does, and speech::SpeechError when a voice is missing.
CoursePlan planCourse(const CourseRequest &request, const training::material::Lists &lists,
                      speech::Speaker &speaker, std::uint32_t rateHz, const CoursePauses &pauses);

// How the voice names a sign (Windows-1251): a letter by its name ("эм", "ай"), a digit and a
// punctuation sign by their words, in the language given.
std::string spokenSign(char sign, speech::Language language);

} // namespace render
