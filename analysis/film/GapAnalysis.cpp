// GapAnalysis.cpp - where the frames of a strip lie, from the gaps between
// them: frame runs on the column counts and on the three projection lists,
// candidate frames made of single and merged runs, the best chain of
// non-overlapping candidates per list, the union of the choices, and the
// correction steps that follow.
//
// Entry points: CFAR::AnalysSlitPosition, CFAR::FindSlitPosition,
// CFAR::FindSlitCombination, CFAR::DecideSlitPosition,
// CFAR::ReflexiveSearch, CFAR::UnitLRLists, and FindFrameRuns (SlitLists.h).
//
// A chain decision without any valid chain decides nothing: it answers
// FAR_NOT_FOUND with the candidates unchanged, and the strip then yields no
// frame (AnalysSlitPosition answers 0) instead of failing the whole preview
// as if memory had run out. The chain search is bounded in nodes and in
// work; a strip too ambiguous to decide within the bound is treated the
// same way.

#include <cstdint>
#include <cstdlib>

#include "CFAR.h"
#include "SlitLists.h"

namespace {

// One node of the chain tree in SlitBuffer.
struct ChainNode {
    int32_t parent;     // node index, -1 for a root
    int32_t candidate;  // candidate index, -1 for the end of a chain
};
static_assert(sizeof(ChainNode) == 2 * sizeof(int32_t));

// The chain tree of one root may not grow beyond this many nodes, and one
// decision may not spend more than this many steps: a strip that needs more
// holds no frames anyone could tell apart.
constexpr long kMaxChainNodes = 1L << 18;
constexpr long kMaxChainWork = 40L * 1000 * 1000;

constexpr long kSearchNoMemory = -2;
constexpr long kSearchTooLarge = -3;

bool IsPowerOfTwo(long v) { return v > 0 && (v & (v - 1)) == 0; }

// The depth-first chain search over SlitBuffer, without recursion. The
// buffer holds `nodes` entries in an allocation of the next power of two
// (what DecideSlitPosition makes), so appending grows it by doubling.
class ChainSearch {
public:
    ChainSearch(CFAR &far, const SLIT_DATA &cand, long *work) : m_far(far), m_cand(cand), m_work(work) {}
    ChainSearch(const ChainSearch &) = delete;
    ChainSearch &operator=(const ChainSearch &) = delete;
    ~ChainSearch() {
        std::free(m_present);
        std::free(m_stack);
    }

    // Runs from node p of candidate c with m nodes in the buffer; answers
    // the new node count, kSearchNoMemory or kSearchTooLarge.
    long Run(long p, long c, long m);

private:
    struct Frame {
        long node, candidate, next;
    };

    ChainNode *Nodes() { return reinterpret_cast<ChainNode *>(m_far.m_pSlitBuffer); }
    long Start(long k) const { return m_cand.plStart[k]; }
    long End(long k) const { return m_cand.plEnd[k]; }
    long Append(long &m, long parent, long candidate);
    bool Spend(long steps) {
        *m_work += steps;
        return *m_work <= kMaxChainWork;
    }
    void NotePresent(long candidate);
    bool Push(long node, long candidate);

    CFAR &m_far;
    const SLIT_DATA &m_cand;
    long *m_work;
    // The candidates some node of the buffer holds, each once.
    long *m_present = nullptr;
    bool *m_seen = nullptr;
    long m_presentCount = 0;
    Frame *m_stack = nullptr;
    long m_depth = 0, m_stackCapacity = 0;
};

void ChainSearch::NotePresent(long candidate) {
    if (candidate < 0 || candidate >= m_cand.lCount || m_seen[candidate]) return;
    m_seen[candidate] = true;
    m_present[m_presentCount++] = candidate;
}

long ChainSearch::Append(long &m, long parent, long candidate) {
    if (m >= kMaxChainNodes) return kSearchTooLarge;
    if (m == 0 || IsPowerOfTwo(m)) {
        const size_t nodes = m == 0 ? 1 : static_cast<size_t>(m) * 2;
        void *grown = std::realloc(m_far.m_pSlitBuffer, nodes * sizeof(ChainNode));
        if (!grown) return kSearchNoMemory;
        m_far.m_pSlitBuffer = static_cast<int32_t *>(grown);
    }
    Nodes()[m] = ChainNode{static_cast<int32_t>(parent), static_cast<int32_t>(candidate)};
    ++m;
    NotePresent(candidate);
    return 0;
}

bool ChainSearch::Push(long node, long candidate) {
    if (m_depth == m_stackCapacity) {
        const long grown = m_stackCapacity ? m_stackCapacity * 2 : 32;
        void *s = std::realloc(m_stack, static_cast<size_t>(grown) * sizeof(Frame));
        if (!s) return false;
        m_stack = static_cast<Frame *>(s);
        m_stackCapacity = grown;
    }
    m_stack[m_depth++] = Frame{node, candidate, candidate + 1};
    return true;
}

long ChainSearch::Run(long p, long c, long m) {
    const long count = m_cand.lCount;
    if (count <= 0 || count > INT32_MAX || c < 0 || c >= count || m < 1 || m > kMaxChainNodes || p < 0 || p >= m ||
        !m_far.m_pSlitBuffer || !m_cand.plStart || !m_cand.plEnd)
        return kSearchNoMemory;
    // One allocation holds the list of present candidates and their flags.
    const size_t n = static_cast<size_t>(count);
    m_present = static_cast<long *>(std::calloc(n * sizeof(long) + n, 1));
    if (!m_present) return kSearchNoMemory;
    m_seen = reinterpret_cast<bool *>(m_present + count);
    for (long i = 0; i < m; ++i) NotePresent(Nodes()[i].candidate);
    if (!Spend(m)) return kSearchTooLarge;

    if (!Push(p, c)) return kSearchNoMemory;
    while (m_depth > 0) {
        Frame &f = m_stack[m_depth - 1];
        if (f.next >= count) {
            // The chain of f's node ends here.
            const long parent = f.node;
            --m_depth;
            if (long r = Append(m, parent, -1)) return r;
            continue;
        }
        const long j = f.next++;
        const long ec = End(f.candidate);
        if (!Spend(1)) return kSearchTooLarge;
        if (!(ec < Start(j))) continue;
        // No candidate already in the tree fits between c and j.
        bool between = false;
        for (long i = 0; i < m_presentCount && !between; ++i) {
            const long k = m_present[i];
            between = ec < Start(k) && End(k) < Start(j);
        }
        if (!Spend(m_presentCount + 1)) return kSearchTooLarge;
        if (between) continue;
        const long parent = f.node;  // f is not used past this point: Push may move the stack
        const long node = m;
        if (long r = Append(m, parent, j)) return r;
        if (!Push(node, j)) return kSearchNoMemory;
    }
    return m;
}

// 64-bit mean of a 128-bit sum, saturated.
long MeanOf(__int128 sum, long count) {
    const __int128 mean = sum / count;
    if (mean > INT64_MAX) return INT64_MAX;
    if (mean < INT64_MIN) return INT64_MIN;
    return static_cast<long>(mean);
}

}  // namespace

long FindFrameRuns(const long *list, long W, long left, long right, double limit, long lookAhead, FirstRunRule rule,
                   LongList &starts, LongList &ends) {
    starts.Clear();
    ends.Clear();
    if (!list || W <= 0) return 0;
    if (left < 0) left = 0;
    if (right > W - 1) right = W - 1;
    if (right < left) return 0;
    // Columns outside [left, right] are no picture columns.
    auto picture = [&](long x) { return x >= left && x <= right && static_cast<double>(list[x]) < limit; };
    bool open = false;
    auto start = [&](long x) {
        open = true;
        return starts.Push(x);
    };
    switch (rule) {
    case FirstRunRule::kLookAhead: {
        auto clearAhead = [&](long from, long to) {
            for (long x = from; x <= to && x < right; ++x)
                if (!picture(x)) return false;
            return true;
        };
        if (picture(left)) {
            if (clearAhead(left + 1, left + lookAhead - 1) && !start(left)) return -1;
        } else if (picture(left + 1) && clearAhead(left + 2, left + lookAhead)) {
            if (!start(left + 1)) return -1;
        }
        break;
    }
    case FirstRunRule::kThreeColumns:
        if (picture(left) && picture(left + 1) && picture(left + 2) && !start(left)) return -1;
        break;
    case FirstRunRule::kNone:
        break;
    }
    for (long x = left + 2; x < right - 3; ++x) {
        if (!open) {
            if (!picture(x - 1) && picture(x) && picture(x + 1) && picture(x + 2) && !start(x)) return -1;
        } else if (picture(x - 2) && picture(x - 1) && picture(x) && !picture(x + 1)) {
            if (!ends.Push(x)) return -1;
            open = false;
        }
    }
    if (open && !ends.Push(right - 1)) return -1;
    return ends.count;
}

long CFAR::FindSlitPosition(long, long *list, long W, long H, long **starts, long **ends) {
    if (!starts || !ends) return -1;
    LongList s, e;
    const long runs = FindFrameRuns(list, W, m_AnalysisRange.lLeft, m_AnalysisRange.lRight, 0.75 * static_cast<double>(H),
                                    SlitLengths(*this).g5, FirstRunRule::kLookAhead, s, e);
    if (runs < 0) return -1;
    long *ns = CopyLongs(s.data, runs), *ne = CopyLongs(e.data, runs);
    if (runs > 0 && (!ns || !ne)) {
        std::free(ns);
        std::free(ne);
        return -1;
    }
    std::free(*starts);
    std::free(*ends);
    *starts = ns;
    *ends = ne;
    return runs;
}

SLIT_DATA CFAR::FindSlitCombination(long *starts, long *ends, long n) {
    SLIT_DATA out{nullptr, nullptr, nullptr, 0};
    if (n <= 0 || !starts || !ends) return out;
    const SlitLengths len(*this);
    const long left = m_AnalysisRange.lLeft, right = m_AnalysisRange.lRight;
    for (long k = 0; k < n; ++k) {
        const long width = ends[k] - starts[k];
        // A run that touches an end of the film range may be a cut frame.
        const bool edge = (k == 0 && starts[0] == left) || (k == n - 1 && ends[n - 1] == right - 1);
        const bool single = edge ? m_lRefLength2 < width && width < len.fmax : len.fmin <= width && width < len.fmax;
        if (single && !AppendSlit(out, starts[k], ends[k])) goto failed;
        for (long j = k + 1; j < n; ++j) {
            const long span = ends[j] - starts[k];
            if (span >= len.fmax) break;
            if ((span >= len.fmin || (starts[k] == left && span >= m_lRefLength2) ||
                 (ends[j] == right - 1 && span >= m_lRefLength2)) &&
                !AppendSlit(out, starts[k], ends[j]))
                goto failed;
        }
    }
    return out;
failed:
    FreeSlit(out);
    out.lCount = -1;
    return out;
}

long CFAR::ReflexiveSearch(SLIT_DATA c, long node, long cand, long nodes) {
    long work = 0;
    ChainSearch search(*this, c, &work);
    const long r = search.Run(node, cand, nodes);
    return r == kSearchTooLarge ? kSearchNoMemory : r;
}

namespace {

// The chain the decision keeps so far.
struct ChainChoice {
    long bestLength = -1;
    long bestCount = 0;  // chains of the best length
    LongList firstBest;  // the first chain of the best length
    bool haveScored = false;
    __int128 scoredSum = 0;
    LongList scored;  // the best-scored chain of the best length

    static bool CopyInto(LongList &to, const LongList &from) {
        to.Clear();
        for (long i = 0; i < from.count; ++i)
            if (!to.Push(from.data[i])) return false;
        return true;
    }
};

}  // namespace

FAR_RESULT CFAR::DecideSlitPosition(SLIT_DATA *cand, long *C, long H) {
    if (!cand) return FAR_BAD_PARAMETER;
    if (cand->lCount <= 0) return FAR_SUCCESS;
    if (!cand->plStart || !cand->plEnd) return FAR_BAD_PARAMETER;
    if (cand->lCount > INT32_MAX) return FAR_NOT_FOUND;
    const SlitLengths len(*this);
    const SlitColumns columns(C, m_AnalysisRange, 0.75 * static_cast<double>(H));
    const long left = m_AnalysisRange.lLeft, right = m_AnalysisRange.lRight;
    const long *S = cand->plStart, *E = cand->plEnd;
    const long count = cand->lCount;

    long work = 0;
    ChainChoice choice;
    LongList members;
    FAR_RESULT failure = FAR_SUCCESS;
    for (long root = 0; root < count && failure == FAR_SUCCESS; ++root) {
        std::free(m_pSlitBuffer);
        m_pSlitBuffer = static_cast<int32_t *>(std::malloc(sizeof(ChainNode)));
        if (!m_pSlitBuffer) {
            failure = FAR_NO_MEMORY;
            break;
        }
        reinterpret_cast<ChainNode *>(m_pSlitBuffer)[0] = ChainNode{-1, static_cast<int32_t>(root)};
        long nodes = 0;
        {
            ChainSearch search(*this, *cand, &work);
            nodes = search.Run(0, root, 1);
        }
        if (nodes == kSearchNoMemory) failure = FAR_NO_MEMORY;
        if (nodes == kSearchTooLarge) failure = FAR_NOT_FOUND;
        if (failure != FAR_SUCCESS) break;

        const ChainNode *tree = reinterpret_cast<const ChainNode *>(m_pSlitBuffer);
        for (long i = 0; i < nodes && failure == FAR_SUCCESS; ++i) {
            if (tree[i].candidate != -1) continue;
            // The chain: from the end node's parent up to the root, root first.
            members.Clear();
            for (long p = tree[i].parent; p >= 0; p = tree[p].parent)
                if (!members.Push(tree[p].candidate)) failure = FAR_NO_MEMORY;
            if (failure != FAR_SUCCESS) break;
            for (long a = 0, b = members.count - 1; a < b; ++a, --b) {
                const long t = members.data[a];
                members.data[a] = members.data[b];
                members.data[b] = t;
            }
            work += members.count;

            // Validity: no gap narrower than half a millimetre, and no gap
            // between the gap maximum and the longest frame that holds more
            // picture than a gap could.
            bool valid = true;
            for (long q = 0; q + 1 < members.count && valid; ++q) {
                const long e = E[members.data[q]], s = S[members.data[q + 1]];
                const long g = s - e;
                if (g < len.half) valid = false;
                if (valid && len.gx < g && g < m_lRefLength3) {
                    long run = 0;
                    for (long x = e + 1; x < s && valid; ++x) {
                        run = columns.Picture(x) ? run + 1 : 0;
                        if (run > len.gx) valid = false;
                    }
                    work += g;
                }
            }
            if (work > kMaxChainWork) failure = FAR_NOT_FOUND;
            if (!valid || failure != FAR_SUCCESS) continue;

            // Scores: frames near the nominal length, gaps near the nominal
            // gap. A frame cut by an end of the film range counts only when
            // it is too long.
            __int128 frameSum = 0, gapSum = 0;
            long framesCounted = 0, gaps = 0;
            for (long q = 0; q < members.count; ++q) {
                const long k = members.data[q];
                const long width = E[k] - S[k];
                const bool edge = S[k] == left || E[k] == right - 1;
                if (edge && !(width > len.fn || width > m_lRefLength3)) continue;
                const __int128 d = static_cast<__int128>(len.fn) - width;
                frameSum += d * d;
                ++framesCounted;
            }
            const long frameScore = framesCounted ? MeanOf(frameSum, framesCounted) : -1;
            if (m_HolderId != IPC_HOLDER_120_FILM) {
                const long pitch = len.gn + m_lRefLength3;
                for (long q = 0; q + 1 < members.count; ++q) {
                    long g = S[members.data[q + 1]] - E[members.data[q]];
                    if (pitch > 0 && g > pitch) g %= pitch;
                    const __int128 d = static_cast<__int128>(len.gn) - g;
                    gapSum += d * d;
                    ++gaps;
                }
            }
            const long gapScore = gaps ? MeanOf(gapSum, gaps) : 0;

            const long length = members.count;
            if (length > choice.bestLength) {
                choice.bestLength = length;
                choice.bestCount = 1;
                choice.haveScored = false;
                if (!ChainChoice::CopyInto(choice.firstBest, members)) failure = FAR_NO_MEMORY;
            } else if (length == choice.bestLength) {
                ++choice.bestCount;
            } else {
                continue;
            }
            const __int128 sum = static_cast<__int128>(frameScore) + gapScore;
            if (failure == FAR_SUCCESS && frameScore > -1 && (!choice.haveScored || sum < choice.scoredSum)) {
                choice.haveScored = true;
                choice.scoredSum = sum;
                if (!ChainChoice::CopyInto(choice.scored, members)) failure = FAR_NO_MEMORY;
            }
        }
        std::free(m_pSlitBuffer);
        m_pSlitBuffer = nullptr;
    }
    std::free(m_pSlitBuffer);
    m_pSlitBuffer = nullptr;
    if (failure != FAR_SUCCESS) return failure;
    if (choice.bestLength < 0) return FAR_NOT_FOUND;  // every chain invalid

    const LongList &chosen = choice.bestCount == 1 || !choice.haveScored ? choice.firstBest : choice.scored;
    SLIT_DATA out{nullptr, nullptr, nullptr, 0};
    for (long q = 0; q < chosen.count; ++q) {
        const long k = chosen.data[q];
        if (!AppendSlit(out, S[k], E[k])) {
            FreeSlit(out);
            return FAR_NO_MEMORY;
        }
    }
    FreeSlit(*cand);
    *cand = out;
    return FAR_SUCCESS;
}

long CFAR::UnitLRLists(long **starts, long **ends, long count, long *starts2, long *ends2, long count2) {
    if (!starts || !ends) return -1;
    if (count < 0 || (count > 0 && (!*starts || !*ends))) count = 0;
    if (count2 < 0 || !starts2 || !ends2) count2 = 0;
    if (count == 0 && count2 == 0) return 0;
    const long total = count + count2;
    long *s = static_cast<long *>(std::malloc(static_cast<size_t>(total) * sizeof(long)));
    long *e = static_cast<long *>(std::malloc(static_cast<size_t>(total) * sizeof(long)));
    if (!s || !e) {
        std::free(s);
        std::free(e);
        return -1;
    }
    for (long i = 0; i < count; ++i) s[i] = (*starts)[i], e[i] = (*ends)[i];
    for (long i = 0; i < count2; ++i) s[count + i] = starts2[i], e[count + i] = ends2[i];
    // Stable sort by start: equal starts keep their order.
    if (count > 0 && count2 > 0 && total >= 2) {
        for (long i = 1; i < total; ++i) {
            const long ks = s[i], ke = e[i];
            long j = i;
            for (; j > 0 && s[j - 1] > ks; --j) s[j] = s[j - 1], e[j] = e[j - 1];
            s[j] = ks, e[j] = ke;
        }
    }
    // The same range twice: keep the first. Equal starts stand together.
    long kept = 0, runStart = 0;
    for (long i = 0; i < total; ++i) {
        if (kept == 0 || s[kept - 1] != s[i]) runStart = kept;
        bool duplicate = false;
        for (long j = runStart; j < kept && !duplicate; ++j) duplicate = s[j] == s[i] && e[j] == e[i];
        if (duplicate) continue;
        s[kept] = s[i], e[kept] = e[i];
        ++kept;
    }
    std::free(*starts);
    std::free(*ends);
    *starts = s;
    *ends = e;
    return kept;
}

long CFAR::AnalysSlitPosition(long strip, long W, long H, long *C, long **starts, long **ends, long *n,
                              long **lists) {
    if (!C || !starts || !ends || !n || W <= 0) return -1;
    const long count = *n;
    if (count > 0 && (!*starts || !*ends)) return -1;

    long *own[3] = {nullptr, nullptr, nullptr};
    SLIT_DATA R{nullptr, nullptr, nullptr, 0}, Cj{nullptr, nullptr, nullptr, 0};
    long *runStarts = nullptr, *runEnds = nullptr;
    auto finish = [&](long result) {
        for (long *list : own) std::free(list);
        FreeSlit(R);
        FreeSlit(Cj);
        std::free(runStarts);
        std::free(runEnds);
        return result;
    };
    // A decision without a valid chain leaves the strip without frames.
    auto decide = [&](SLIT_DATA &d, long *counts) -> long {
        const FAR_RESULT r = DecideSlitPosition(&d, counts, H);
        return r == FAR_SUCCESS ? 1 : r == FAR_NOT_FOUND ? 0 : -1;
    };

    R = FindSlitCombination(*starts, *ends, count);
    if (R.lCount < 0) return finish(-1);
    if (long d = decide(R, C); d <= 0) return finish(d);

    if (!lists) {
        for (long *&list : own) {
            list = static_cast<long *>(std::calloc(static_cast<size_t>(W), sizeof(long)));
            if (!list) return finish(-1);
        }
        if (m_wFilmKind != FILM_KIND_MONO_NEGATIVE)
            MakeProjectionListFilm(strip, W, H, own, nullptr);
        else
            MakeProjectionListMonoNega(strip, W, H, own, nullptr);
        lists = own;
    }
    for (long j = 0; j < 3; ++j) {
        if (!lists[j]) return finish(-1);
        const long runs = FindSlitPosition(strip, lists[j], W, H, &runStarts, &runEnds);
        if (runs < 0) return finish(-1);
        Cj = FindSlitCombination(runStarts, runEnds, runs);
        if (Cj.lCount < 0) return finish(-1);
        if (long d = decide(Cj, lists[j]); d <= 0) return finish(d);
        if (Cj.lCount > 0) {
            const long united = UnitLRLists(&R.plStart, &R.plEnd, R.lCount, Cj.plStart, Cj.plEnd, Cj.lCount);
            if (united < 0) return finish(-1);
            long *widths = static_cast<long *>(std::realloc(R.plWidth, static_cast<size_t>(united) * sizeof(long)));
            if (united > 0 && !widths) return finish(-1);
            R.plWidth = widths;
            R.lCount = united;
            for (long k = 0; k < united; ++k) R.plWidth[k] = R.plEnd[k] - R.plStart[k];
        }
        FreeSlit(Cj);
    }
    if (long d = decide(R, C); d <= 0) return finish(d);
    FAR_RESULT corrected = FAR_SUCCESS;
    if (m_HolderId == IPC_HOLDER_120_FILM) {
        corrected = CorrectSlitPositionBrownie(&R, C, H);
    } else {
        corrected = CorrectSlitPosition(&R, C, H);
        if (corrected == FAR_SUCCESS) corrected = CorrectSlitWide(static_cast<int>(strip), &R, W, H);
    }
    if (corrected != FAR_SUCCESS) return finish(-1);

    long *newStarts = CopyLongs(R.plStart, R.lCount), *newEnds = CopyLongs(R.plEnd, R.lCount);
    if (R.lCount > 0 && (!newStarts || !newEnds)) {
        std::free(newStarts);
        std::free(newEnds);
        return finish(-1);
    }
    std::free(*starts);
    std::free(*ends);
    *starts = newStarts;
    *ends = newEnds;
    *n = R.lCount;
    return finish(R.lCount);
}
