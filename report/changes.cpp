#include "report/changes.h"

namespace report {

Change change_between(Verdict older, Verdict newer) {
    switch (newer) {
        case Verdict::pass:
            switch (older) {
                case Verdict::pass:
                    return Change::still_passing;
                case Verdict::fail:
                    return Change::fixed;
                case Verdict::none:
                    return Change::added;
            }
            break;
        case Verdict::fail:
            switch (older) {
                case Verdict::pass:
                    return Change::newly_failing;
                case Verdict::fail:
                    return Change::still_failing;
                case Verdict::none:
                    return Change::added;
            }
            break;
        case Verdict::none:
            return older == Verdict::none ? Change::unjudged : Change::gone;
    }
    return Change::unjudged;
}

std::string_view change_key(Change change) {
    switch (change) {
        case Change::newly_failing:
            return "newly-failing";
        case Change::fixed:
            return "fixed";
        case Change::still_failing:
            return "still-failing";
        case Change::still_passing:
            return "still-passing";
        case Change::added:
            return "added";
        case Change::gone:
            return "gone";
        case Change::unjudged:
            return "unjudged";
    }
    return "unjudged";
}

std::string_view change_words(Change change) {
    switch (change) {
        case Change::newly_failing:
            return "newly failing";
        case Change::fixed:
            return "fixed";
        case Change::still_failing:
            return "still failing";
        case Change::still_passing:
            return "still passing";
        case Change::added:
            return "added";
        case Change::gone:
            return "gone";
        case Change::unjudged:
            return "judged in neither run";
    }
    return "judged in neither run";
}

}  // namespace report
