#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace sorvane {

// Bisection in a non-decreasing array that starts from the previous answer
// (the finger) and widens its window by doubling steps: a search whose
// answer lies k places from the last one costs about 2 log k comparisons.
// Below(Element, X) says whether Element lies before the answer: for the
// first element not less than X (lower bound) that is Element < X, for the
// first element greater than X (upper bound) Element <= X. The result is
// the same as std::lower_bound or std::upper_bound over the whole array.
template <class TBelow>
std::size_t FingerSearch(const std::vector<double>& Values, std::size_t& Finger, TBelow Below) {
    const std::size_t Size = Values.size();
    std::size_t Low;   // the answer lies in Low .. High
    std::size_t High;
    if (Finger < Size && Below(Values[Finger])) {
        Low = Finger + 1;
        High = Low;
        for (std::size_t Step = 1; High < Size && Below(Values[High]); Step *= 2) {
            Low = High + 1;
            High = Low + Step;
        }
        High = std::min(High, Size);
    } else {
        High = std::min(Finger, Size);
        Low = High;
        for (std::size_t Step = 1; Low > 0 && !Below(Values[Low - 1]); Step *= 2) {
            High = Low - 1;
            Low = High > Step ? High - Step : 0;
        }
    }
    while (Low < High) {
        const std::size_t Middle = Low + (High - Low) / 2;
        if (Below(Values[Middle]))
            Low = Middle + 1;
        else
            High = Middle;
    }
    Finger = Low;
    return Low;
}

}  // namespace sorvane
