#include "exact_formula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include <flint/fmpq.h>
#include <flint/fmpq_poly.h>
#include <flint/fmpz.h>
#include <flint/fmpz_poly.h>
#include <flint/fmpz_poly_factor.h>
#include <flint/fmpz_poly_mat.h>
#include <flint/fmpz_poly_q.h>
#include <gmp.h>
#include <muParser.h>

#include "network.h"
#include "node_kind.h"
#include "text_values.h"
#include "tied_expressions.h"

// Owners of FLINT's objects, which are C structures to be initialised and
// cleared by hand.
namespace {

struct Poly {  // rational coefficients
  fmpq_poly_t p;
  Poly() { fmpq_poly_init(p); }
  Poly(const Poly& o) {
    fmpq_poly_init(p);
    fmpq_poly_set(p, o.p);
  }
  Poly& operator=(const Poly& o) {
    fmpq_poly_set(p, o.p);
    return *this;
  }
  ~Poly() { fmpq_poly_clear(p); }
  bool IsZero() const { return fmpq_poly_is_zero(p) != 0; }
  int64_t Degree() const { return fmpq_poly_degree(p); }
};

struct Rational {
  fmpq_t q;
  Rational() { fmpq_init(q); }
  ~Rational() { fmpq_clear(q); }
  Rational(const Rational&) = delete;
  Rational& operator=(const Rational&) = delete;
};

struct Integer {
  fmpz_t z;
  Integer() { fmpz_init(z); }
  ~Integer() { fmpz_clear(z); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
};

struct GmpRational {
  mpq_t q;
  GmpRational() { mpq_init(q); }
  ~GmpRational() { mpq_clear(q); }
  GmpRational(const GmpRational&) = delete;
  GmpRational& operator=(const GmpRational&) = delete;
};

std::string IntegerText(const fmpz_t z) {
  char* s = fmpz_get_str(nullptr, 10, z);
  std::string text(s);
  flint_free(s);
  return text;
}

// Terms by falling powers, "2*p^2 - 2*p + 1".
std::string PolynomialText(const fmpz_poly_t poly, std::string_view variable) {
  const slong degree = fmpz_poly_degree(poly);
  if (degree < 0) return "0";
  std::string text;
  Integer c;
  for (slong k = degree; k >= 0; --k) {
    fmpz_poly_get_coeff_fmpz(c.z, poly, k);
    if (fmpz_is_zero(c.z)) continue;
    const bool negative = fmpz_sgn(c.z) < 0;
    fmpz_abs(c.z, c.z);
    if (text.empty())
      text = negative ? "-" : "";
    else
      text += negative ? " - " : " + ";
    const bool one = fmpz_is_one(c.z);
    if (k == 0 || !one) text += IntegerText(c.z);
    if (k > 0) {
      if (!one) text += '*';
      text += variable;
      if (k > 1) text += '^' + std::to_string(k);
    }
  }
  return text;
}

}  // namespace

struct RationalFunction::Data {
  fmpz_poly_q_t f;
  Data() { fmpz_poly_q_init(f); }
  Data(const Data& o) {
    fmpz_poly_q_init(f);
    fmpz_poly_q_set(f, o.f);
  }
  ~Data() { fmpz_poly_q_clear(f); }
  Data& operator=(const Data&) = delete;
};

RationalFunction::RationalFunction() : m_data(std::make_unique<Data>()) {}
RationalFunction::RationalFunction(std::unique_ptr<Data> data) : m_data(std::move(data)) {}
RationalFunction::~RationalFunction() = default;
RationalFunction::RationalFunction(const RationalFunction& other)
    : m_data(std::make_unique<Data>(*other.m_data)) {}
RationalFunction& RationalFunction::operator=(const RationalFunction& other) {
  if (this != &other) m_data = std::make_unique<Data>(*other.m_data);
  return *this;
}
RationalFunction::RationalFunction(RationalFunction&&) noexcept = default;
RationalFunction& RationalFunction::operator=(RationalFunction&&) noexcept = default;

std::string RationalFunction::Text(std::string_view variable) const {
  const fmpz_poly_q_t& f = m_data->f;
  const std::string num = PolynomialText(fmpz_poly_q_numref(f), variable);
  if (fmpz_poly_is_one(fmpz_poly_q_denref(f))) return num;
  return "(" + num + ")/(" + PolynomialText(fmpz_poly_q_denref(f), variable) + ")";
}

std::optional<double> RationalFunction::At(double x) const {
  if (!std::isfinite(x)) return std::nullopt;
  GmpRational at, value;
  mpq_set_d(at.q, x);  // exact: a double is a binary fraction
  if (fmpz_poly_q_evaluate(value.q, m_data->f, at.q)) return std::nullopt;
  // Numerator and denominator as a double times a power of 2 each (each
  // within a unit in the last place), so that a quotient of huge or tiny
  // parts stays in range: within a few units in the last place in all.
  if (mpz_sgn(mpq_numref(value.q)) == 0) return 0.0;
  long e1 = 0, e2 = 0;
  const double n = mpz_get_d_2exp(&e1, mpq_numref(value.q));
  const double d = mpz_get_d_2exp(&e2, mpq_denref(value.q));
  return std::ldexp(n / d, static_cast<int>(e1 - e2));
}

int64_t RationalFunction::NumeratorDegree() const {
  return fmpz_poly_degree(fmpz_poly_q_numref(m_data->f));
}
int64_t RationalFunction::DenominatorDegree() const {
  return fmpz_poly_degree(fmpz_poly_q_denref(m_data->f));
}

bool ExactFormula::HoldsAt(double x) const {
  for (const RationalFunction& f : vanishing) {
    const std::optional<double> v = f.At(x);
    if (v && *v == 0.0) {
      // Zero as a double may be a tiny value: decide exactly.
      GmpRational at, value;
      mpq_set_d(at.q, x);
      fmpz_poly_q_evaluate(value.q, f.Get().f, at.q);
      if (mpq_sgn(value.q) == 0) return false;
    }
  }
  return true;
}

namespace {

using P = StudyProblem;

P Problem(P::Field field, std::string message, int32_t index = 0) {
  return P{field, index, std::move(message)};
}

std::string Quoted(std::string_view name) {
  return "'" + OneLine(name) + "'";
}

// The rational a modeller means by a double: the shortest decimal that
// reads back as it (0.1 is 1/10).
bool RationalOfDouble(double v, fmpq_t out) {
  if (!std::isfinite(v)) return false;
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  if (ec != std::errc()) return false;
  const std::string text(buffer, end);
  // "-1.25e-05": a sign, digits with a point, an exponent.
  std::string digits;
  long exponent = 0;
  bool negative = false;
  size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  bool afterPoint = false;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      afterPoint = true;
      continue;
    }
    digits += text[i];
    if (afterPoint) --exponent;
  }
  if (i < text.size()) exponent += std::strtol(text.c_str() + i + 1, nullptr, 10);
  Integer num, ten;
  fmpz_set_str(num.z, digits.c_str(), 10);
  if (negative) fmpz_neg(num.z, num.z);
  fmpz_set_ui(ten.z, 10);
  fmpz_pow_ui(ten.z, ten.z, static_cast<ulong>(std::labs(exponent)));
  if (exponent >= 0) {
    fmpz_mul(num.z, num.z, ten.z);
    fmpz_one(ten.z);
    fmpq_set_fmpz_frac(out, num.z, ten.z);
  } else {
    fmpq_set_fmpz_frac(out, num.z, ten.z);
  }
  return true;
}

bool PolyOfDouble(double v, Poly& out) {
  Rational q;
  if (!RationalOfDouble(v, q.q)) return false;
  fmpq_poly_set_fmpq(out.p, q.q);
  return true;
}

// The unary signs, our own so that the bytecode names them by a pointer we know.
double Negate(double v) {
  return -v;
}
double Keep(double v) {
  return v;
}

// What the variables of the chain are, exactly: the swept one is the
// unknown, a tied one the polynomial of its expression.
class ExactVariables {
 public:
  ExactVariables(const std::string& swept, const VariableMap& options)
      : m_swept(swept), m_options(options) {
    Poly x;
    fmpq_poly_set_coeff_si(x.p, 1, 1);
    m_known.emplace(swept, x);
  }

  // Reads the tied variables in order. On a fault, its message.
  std::optional<P> Tie(const std::vector<TiedVariable>& tied) {
    for (size_t k = 0; k < tied.size(); ++k) {
      Poly poly;
      if (auto why = FromExpression(tied[k].expression, poly))
        return Problem(P::Tied,
                       "for an exact formula, '" + OneLine(tied[k].expression) + "' " + *why,
                       static_cast<int32_t>(k));
      m_known[tied[k].variable] = poly;
    }
    return std::nullopt;
  }

  const Poly* Find(const std::string& name) const {
    const auto it = m_known.find(name);
    return it == m_known.end() ? nullptr : &it->second;
  }

 private:
  // The polynomial muparser's reading of `expression` computes, from the
  // steps it would take (its bytecode, unoptimised so that no constant is
  // folded in floating point). Why not, when it is not a polynomial.
  std::optional<std::string> FromExpression(const std::string& expression, Poly& out) {
    mu::Parser parser;
    std::vector<std::string> names;
    for (const auto& [name, poly] : m_known) names.push_back(name);
    for (const auto& [name, value] : m_options)
      if (!m_known.count(name)) names.push_back(name);
    std::vector<double> cells(names.size(), 0.5);
    try {
      const std::string nameChars = ExpressionNameCharacters();
      parser.DefineNameChars(nameChars.c_str());
      parser.EnableOptimizer(false);
      parser.ClearInfixOprt();
      parser.DefineInfixOprt("-", &Negate);
      parser.DefineInfixOprt("+", &Keep);
      for (size_t k = 0; k < names.size(); ++k) {
        try {
          parser.DefineVar(names[k], &cells[k]);
        } catch (const mu::Parser::exception_type&) {
        }
      }
      parser.SetExpr(expression);
      parser.Eval();
    } catch (const mu::Parser::exception_type& error) {
      return "cannot be read: " + OneLine(error.GetMsg());
    }
    const mu::ParserByteCode& code = parser.GetByteCode();
    const mu::SToken* token = code.GetBase();
    std::vector<Poly> stack;
    const auto variable = [&](const double* at, Poly& poly) -> std::optional<std::string> {
      const size_t k = static_cast<size_t>(at - cells.data());
      if (at < cells.data() || k >= cells.size()) return "names a variable it cannot read";
      const Poly* known = Find(names[k]);
      if (!known)
        return "names " + Quoted(names[k]) +
               ", which is neither swept nor tied (tie it to its value to keep it fixed)";
      poly = *known;
      return std::nullopt;
    };
    for (size_t t = 0; t < code.GetSize(); ++t, ++token) {
      const mu::ECmdCode cmd = token->Cmd;
      if (cmd == mu::cmEND) break;
      if (cmd == mu::cmVAL) {
        Poly v;
        if (!PolyOfDouble(token->Val.data2, v)) return "holds a number that is not finite";
        stack.push_back(v);
        continue;
      }
      if (cmd == mu::cmVAR || cmd == mu::cmVARMUL || cmd == mu::cmVARPOW2 ||
          cmd == mu::cmVARPOW3 || cmd == mu::cmVARPOW4) {
        Poly v;
        if (auto why = variable(token->Val.ptr, v)) return why;
        if (cmd != mu::cmVAR || token->Val.data != 1.0 || token->Val.data2 != 0.0) {
          const ulong power = cmd == mu::cmVARPOW2 ? 2 : cmd == mu::cmVARPOW3 ? 3
                              : cmd == mu::cmVARPOW4 ? 4 : 1;
          if (power > 1) {
            fmpq_poly_pow(v.p, v.p, power);
          } else {
            Poly a, b;
            if (!PolyOfDouble(token->Val.data, a) || !PolyOfDouble(token->Val.data2, b))
              return "holds a number that is not finite";
            fmpq_poly_mul(v.p, v.p, a.p);
            fmpq_poly_add(v.p, v.p, b.p);
          }
        }
        stack.push_back(v);
        continue;
      }
      if (cmd == mu::cmFUNC && token->Fun.argc == 1 && !stack.empty() &&
          token->Fun.cb._pUserData == nullptr &&
          (token->Fun.cb._pRawFun == reinterpret_cast<mu::erased_fun_type>(&Negate) ||
           token->Fun.cb._pRawFun == reinterpret_cast<mu::erased_fun_type>(&Keep))) {
        if (token->Fun.cb._pRawFun == reinterpret_cast<mu::erased_fun_type>(&Negate))
          fmpq_poly_neg(stack.back().p, stack.back().p);
        continue;
      }
      if (cmd == mu::cmFUNC || cmd == mu::cmFUNC_BULK || cmd == mu::cmFUNC_STR)
        return "uses a function, which is not a polynomial";
      if (cmd != mu::cmADD && cmd != mu::cmSUB && cmd != mu::cmMUL && cmd != mu::cmDIV &&
          cmd != mu::cmPOW)
        return "uses an operation other than + - * / ^";
      if (stack.size() < 2) return "cannot be read";
      Poly right = stack.back();
      stack.pop_back();
      Poly& left = stack.back();
      switch (cmd) {
        case mu::cmADD:
          fmpq_poly_add(left.p, left.p, right.p);
          break;
        case mu::cmSUB:
          fmpq_poly_sub(left.p, left.p, right.p);
          break;
        case mu::cmMUL:
          fmpq_poly_mul(left.p, left.p, right.p);
          break;
        case mu::cmDIV: {
          if (right.Degree() > 0) return "divides by an expression of the variable";
          if (right.IsZero()) return "divides by zero";
          Rational c;
          fmpq_poly_get_coeff_fmpq(c.q, right.p, 0);
          fmpq_poly_scalar_div_fmpq(left.p, left.p, c.q);
          break;
        }
        default: {  // cmPOW
          Rational c;
          fmpq_poly_get_coeff_fmpq(c.q, right.p, 0);
          if (right.Degree() > 0) return "raises to a power that depends on the variable";
          if (!fmpz_is_one(fmpq_denref(c.q))) return "raises to a power that is not a whole number";
          if (!fmpz_fits_si(fmpq_numref(c.q))) return "raises to too high a power";
          const slong e = fmpz_get_si(fmpq_numref(c.q));
          if (left.Degree() > 0) {
            if (e < 0) return "raises the variable to a negative power, a division by it";
            if (e > kMaxExactArcDegree || left.Degree() * e > kMaxExactArcDegree)
              return "has a degree above " + std::to_string(kMaxExactArcDegree);
            fmpq_poly_pow(left.p, left.p, static_cast<ulong>(e));
          } else {
            if (std::labs(e) > 4096) return "raises a number to too high a power";
            Rational base;
            fmpq_poly_get_coeff_fmpq(base.q, left.p, 0);
            if (e < 0 && fmpq_is_zero(base.q)) return "divides by zero";
            fmpq_pow_si(base.q, base.q, e);
            fmpq_poly_set_fmpq(left.p, base.q);
          }
          break;
        }
      }
      if (left.Degree() > kMaxExactArcDegree)
        return "has a degree above " + std::to_string(kMaxExactArcDegree);
    }
    if (stack.size() != 1) return "cannot be read";
    out = stack.back();
    // The reading above and muparser's own must agree: at a few values of
    // the swept variable, the polynomial and the expression give the same
    // number, up to the expression's rounding.
    const auto valueAt = [](const Poly& poly, double x) {
      GmpRational xg;
      mpq_set_d(xg.q, x);
      Rational xq, vq;
      fmpq_set_mpq(xq.q, xg.q);
      fmpq_poly_evaluate_fmpq(vq.q, poly.p, xq.q);
      return fmpq_get_d(vq.q);
    };
    for (const double at : {0.25, 0.5, 0.875}) {
      for (size_t k = 0; k < names.size(); ++k)
        if (const Poly* known = Find(names[k])) cells[k] = valueAt(*known, at);
      double expected = 0.0;
      try {
        expected = parser.Eval();
      } catch (const mu::Parser::exception_type&) {
        return "cannot be read";
      }
      const double got = valueAt(out, at);
      if (!(std::abs(got - expected) <= 1e-9 * std::max(1.0, std::abs(expected))))
        return "is not read as a polynomial the same way it is computed";
    }
    return std::nullopt;
  }

  std::string m_swept;
  const VariableMap& m_options;
  std::map<std::string, Poly, std::less<>> m_known;
};

// One arc of the chain with its exact probability.
struct ExactArc {
  int32_t from;  // node-list positions
  int32_t to;
  Poly prob;
};

RationalFunction FromPoly(const Poly& poly) {
  auto d = std::make_unique<RationalFunction::Data>();
  fmpq_poly_get_numerator(fmpz_poly_q_numref(d->f), poly.p);
  fmpz_poly_set_fmpz(fmpz_poly_q_denref(d->f), fmpq_poly_denref(poly.p));
  fmpz_poly_q_canonicalise(d->f);
  return RationalFunction(std::move(d));
}

RationalFunction Constant(long v) {
  Poly p;
  fmpq_poly_set_si(p.p, v);
  return FromPoly(p);
}

// Solves, for the states `unknown` (ascending), leave_i x_i - sum_j P_ij x_j
// = b_i over the unknowns j != i, by a fraction-free elimination over the
// integer polynomials (each row scaled to integer coefficients first).
// The values of the unknowns, or none when the system is singular.
std::optional<std::vector<RationalFunction>> SolveExact(
    const std::vector<int32_t>& unknown, const std::vector<std::vector<Poly>>& a,
    const std::vector<Poly>& b) {
  const slong n = static_cast<slong>(unknown.size());
  std::vector<RationalFunction> out;
  if (n == 0) return out;
  fmpz_poly_mat_t A, B, X;
  fmpz_poly_mat_init(A, n, n);
  fmpz_poly_mat_init(B, n, 1);
  fmpz_poly_mat_init(X, n, 1);
  Integer lcm, scale;
  fmpz_poly_t den;
  fmpz_poly_init(den);
  for (slong i = 0; i < n; ++i) {
    fmpz_one(lcm.z);
    for (slong j = 0; j <= n; ++j) {
      const Poly& e = j < n ? a[static_cast<size_t>(i)][static_cast<size_t>(j)] : b[static_cast<size_t>(i)];
      fmpz_lcm(lcm.z, lcm.z, fmpq_poly_denref(e.p));
    }
    for (slong j = 0; j <= n; ++j) {
      const Poly& e = j < n ? a[static_cast<size_t>(i)][static_cast<size_t>(j)] : b[static_cast<size_t>(i)];
      fmpz_poly_struct* into = j < n ? fmpz_poly_mat_entry(A, i, j) : fmpz_poly_mat_entry(B, i, 0);
      fmpq_poly_get_numerator(into, e.p);
      fmpz_divexact(scale.z, lcm.z, fmpq_poly_denref(e.p));
      fmpz_poly_scalar_mul_fmpz(into, into, scale.z);
    }
  }
  const int regular = fmpz_poly_mat_solve_fflu(X, den, A, B);
  if (regular) {
    for (slong i = 0; i < n; ++i) {
      auto d = std::make_unique<RationalFunction::Data>();
      fmpz_poly_set(fmpz_poly_q_numref(d->f), fmpz_poly_mat_entry(X, i, 0));
      fmpz_poly_set(fmpz_poly_q_denref(d->f), den);
      fmpz_poly_q_canonicalise(d->f);
      out.emplace_back(std::move(d));
    }
  }
  fmpz_poly_clear(den);
  fmpz_poly_mat_clear(X);
  fmpz_poly_mat_clear(B);
  fmpz_poly_mat_clear(A);
  if (!regular) return std::nullopt;
  return out;
}

// The chain over its states with the exact probabilities of its counted
// arcs (both ends states, not a loop), as the analysis counts them.
struct ExactChain {
  int32_t n = 0;
  std::vector<std::vector<std::pair<int32_t, Poly>>> rows;  // successors, merged
  std::vector<Poly> leave;                                   // sum of the row
  // The graph of the arcs whose probability is not identically 0.
  std::vector<std::vector<int32_t>> successors, predecessors;

  // Which states reach one of `from` along the arcs, not passing through
  // `avoid` (-1: none).
  std::vector<uint8_t> Reaching(const std::vector<int32_t>& from, int32_t avoid) const {
    std::vector<uint8_t> seen(static_cast<size_t>(n), 0);
    std::vector<int32_t> todo;
    for (const int32_t s : from) {
      seen[static_cast<size_t>(s)] = 1;
      todo.push_back(s);
    }
    while (!todo.empty()) {
      const int32_t s = todo.back();
      todo.pop_back();
      if (s == avoid) continue;
      for (const int32_t p : predecessors[static_cast<size_t>(s)]) {
        if (seen[static_cast<size_t>(p)] || p == avoid) continue;
        seen[static_cast<size_t>(p)] = 1;
        todo.push_back(p);
      }
    }
    return seen;
  }
};

// Equations whose determinant may pass kMaxExactSolveDegree.
struct SolveTooLarge {
  int64_t degree;
};

// Fills the equations of the states in `unknown` from the known values of
// the others, and solves.
std::optional<std::vector<RationalFunction>> SolveOver(const ExactChain& c,
                                                       const std::vector<int32_t>& unknown,
                                                       const std::vector<long>& known) {
  int64_t degree = 0;
  for (const int32_t s : unknown) {
    int64_t highest = c.leave[static_cast<size_t>(s)].Degree();
    for (const auto& [to, prob] : c.rows[static_cast<size_t>(s)])
      highest = std::max(highest, prob.Degree());
    degree += std::max<int64_t>(highest, 0);
  }
  if (degree > kMaxExactSolveDegree) throw SolveTooLarge{degree};
  std::vector<int32_t> row(static_cast<size_t>(c.n), -1);
  for (size_t k = 0; k < unknown.size(); ++k) row[static_cast<size_t>(unknown[k])] = static_cast<int32_t>(k);
  const size_t m = unknown.size();
  std::vector<std::vector<Poly>> a(m, std::vector<Poly>(m));
  std::vector<Poly> b(m);
  for (size_t k = 0; k < m; ++k) {
    const size_t s = static_cast<size_t>(unknown[k]);
    fmpq_poly_set(a[k][k].p, c.leave[s].p);
    for (const auto& [to, prob] : c.rows[s]) {
      const int32_t r = row[static_cast<size_t>(to)];
      if (r >= 0) {
        fmpq_poly_sub(a[k][static_cast<size_t>(r)].p, a[k][static_cast<size_t>(r)].p, prob.p);
      } else if (known[static_cast<size_t>(to)] != 0) {
        Poly term = prob;
        fmpq_poly_scalar_mul_si(term.p, term.p, known[static_cast<size_t>(to)]);
        fmpq_poly_add(b[k].p, b[k].p, term.p);
      }
    }
  }
  return SolveExact(unknown, a, b);
}

// The hitting probabilities of `target`, as the analysis defines them.
std::optional<std::vector<RationalFunction>> Hitting(const ExactChain& c, int32_t target) {
  const std::vector<uint8_t> reaches = c.Reaching({target}, -1);
  std::vector<int32_t> cannot;
  for (int32_t s = 0; s < c.n; ++s)
    if (!reaches[static_cast<size_t>(s)]) cannot.push_back(s);
  const std::vector<uint8_t> unsure = c.Reaching(cannot, target);
  std::vector<long> known(static_cast<size_t>(c.n), 0);
  std::vector<int32_t> unknown;
  for (int32_t s = 0; s < c.n; ++s) {
    const size_t i = static_cast<size_t>(s);
    if (s == target || !unsure[i])
      known[i] = 1;
    else if (reaches[i])
      unknown.push_back(s);
  }
  auto solved = SolveOver(c, unknown, known);
  if (!solved) return std::nullopt;
  std::vector<RationalFunction> out;
  size_t k = 0;
  for (int32_t s = 0; s < c.n; ++s) {
    const bool isUnknown = k < unknown.size() && unknown[k] == s;
    out.push_back(isUnknown ? (*solved)[k++] : Constant(known[static_cast<size_t>(s)]));
  }
  return out;
}

// The probabilities of ending in the closed class of `state`; none, with
// `notClosed` set, when its class is not closed.
std::optional<std::vector<RationalFunction>> Absorption(const ExactChain& c, int32_t state,
                                                        bool& notClosed) {
  notClosed = false;
  // The class of `state`: the states it reaches that reach it.
  std::vector<uint8_t> reachedFrom(static_cast<size_t>(c.n), 0);
  std::vector<int32_t> todo{state};
  reachedFrom[static_cast<size_t>(state)] = 1;
  while (!todo.empty()) {
    const int32_t s = todo.back();
    todo.pop_back();
    for (const int32_t t : c.successors[static_cast<size_t>(s)])
      if (!reachedFrom[static_cast<size_t>(t)]) {
        reachedFrom[static_cast<size_t>(t)] = 1;
        todo.push_back(t);
      }
  }
  const std::vector<uint8_t> reaching = c.Reaching({state}, -1);
  for (int32_t s = 0; s < c.n; ++s)
    if (reachedFrom[static_cast<size_t>(s)] && !reaching[static_cast<size_t>(s)]) {
      notClosed = true;  // it leads somewhere it cannot come back from
      return std::nullopt;
    }
  // Transient states: those that reach a state that cannot come back to
  // them. A state is in a closed class when everything it reaches reaches
  // it back.
  std::vector<std::vector<uint8_t>> reach(static_cast<size_t>(c.n));
  for (int32_t s = 0; s < c.n; ++s) {
    std::vector<uint8_t>& r = reach[static_cast<size_t>(s)];
    r.assign(static_cast<size_t>(c.n), 0);
    std::vector<int32_t> stack{s};
    r[static_cast<size_t>(s)] = 1;
    while (!stack.empty()) {
      const int32_t u = stack.back();
      stack.pop_back();
      for (const int32_t t : c.successors[static_cast<size_t>(u)])
        if (!r[static_cast<size_t>(t)]) {
          r[static_cast<size_t>(t)] = 1;
          stack.push_back(t);
        }
    }
  }
  std::vector<long> known(static_cast<size_t>(c.n), 0);
  std::vector<int32_t> unknown;
  for (int32_t s = 0; s < c.n; ++s) {
    bool closed = true;
    for (int32_t t = 0; t < c.n && closed; ++t)
      if (reach[static_cast<size_t>(s)][static_cast<size_t>(t)] &&
          !reach[static_cast<size_t>(t)][static_cast<size_t>(s)])
        closed = false;
    if (!closed)
      unknown.push_back(s);
    else if (reachedFrom[static_cast<size_t>(s)])
      known[static_cast<size_t>(s)] = 1;
  }
  auto solved = SolveOver(c, unknown, known);
  if (!solved) return std::nullopt;
  std::vector<RationalFunction> out;
  size_t k = 0;
  for (int32_t s = 0; s < c.n; ++s) {
    const bool isUnknown = k < unknown.size() && unknown[k] == s;
    out.push_back(isUnknown ? (*solved)[k++] : Constant(known[static_cast<size_t>(s)]));
  }
  return out;
}

// "p=0; p=1; 2*p^2 - 1=0": where one of `polys` is 0, each factor once.
std::string VanishingText(const std::vector<RationalFunction>& polys, const std::string& variable) {
  std::set<std::pair<int, std::string>> parts;  // rational roots first, then by text
  std::map<std::string, std::pair<double, std::string>> roots;
  for (const RationalFunction& f : polys) {
    fmpz_poly_factor_t factors;
    fmpz_poly_factor_init(factors);
    fmpz_poly_factor(factors, fmpz_poly_q_numref(f.Get().f));
    for (slong k = 0; k < factors->num; ++k) {
      const fmpz_poly_struct* g = factors->p + k;
      if (fmpz_poly_degree(g) == 1) {
        Rational root;
        Integer num, den;
        fmpz_poly_get_coeff_fmpz(num.z, g, 0);
        fmpz_neg(num.z, num.z);
        fmpz_poly_get_coeff_fmpz(den.z, g, 1);
        fmpq_set_fmpz_frac(root.q, num.z, den.z);
        char* s = fmpq_get_str(nullptr, 10, root.q);
        roots[s] = {fmpq_get_d(root.q), s};
        flint_free(s);
      } else if (fmpz_poly_degree(g) > 1) {
        fmpz_poly_t h;
        fmpz_poly_init(h);
        fmpz_poly_set(h, g);
        if (fmpz_sgn(fmpz_poly_lead(h)) < 0) fmpz_poly_neg(h, h);
        parts.insert({1, PolynomialText(h, variable) + "=0"});
        fmpz_poly_clear(h);
      }
    }
    fmpz_poly_factor_clear(factors);
  }
  std::vector<std::pair<double, std::string>> sorted;
  for (const auto& [key, root] : roots) sorted.push_back(root);
  std::sort(sorted.begin(), sorted.end());
  std::string text;
  for (const auto& [value, root] : sorted) text += (text.empty() ? "" : "; ") + variable + "=" + root;
  for (const auto& [order, part] : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

}  // namespace

std::variant<ExactFormula, StudyProblem> ExactMeasure(const CNetwork& network,
                                                      const VariableMap& options,
                                                      const StudyDefinition& definition,
                                                      const std::atomic<bool>* cancel) {
  // What the sweep refuses is refused here alike.
  auto prepared = Study::Prepare(network, options, definition);
  if (auto* problem = std::get_if<StudyProblem>(&prepared)) return *problem;
  const Study& study = std::get<Study>(prepared);
  if (definition.ranges.size() != 1)
    return Problem(P::Range, "an exact formula is of one swept variable, not two", 1);
  const StudyMeasure measure = definition.measure;
  if (measure != StudyMeasure::Probability && measure != StudyMeasure::Absorption &&
      measure != StudyMeasure::HittingProbability)
    return Problem(P::Measure, std::string("an exact formula is given for probability, absorption "
                                           "and hitting_probability, not for ") +
                                   StudyMeasureName(measure));
  const std::string& variable = definition.ranges[0].variable;

  // The nodes: list positions, states among them, names.
  std::vector<int32_t> stateOfNode, kinds;
  std::vector<std::string> names;
  std::vector<int32_t> stateOfSlot(network.Nodes().SlotLimit(), -1), nodeOfSlot(stateOfSlot);
  int32_t states = 0;
  for (const NodeEntry& e : network.Nodes()) {
    const int32_t node = static_cast<int32_t>(kinds.size());
    nodeOfSlot[e.Slot()] = node;
    kinds.push_back(e.m_node.m_kind);
    names.push_back(e.m_node.m_name);
    const bool state = IsStateKind(e.m_node.m_kind);
    stateOfNode.push_back(state ? states : -1);
    if (state) stateOfSlot[e.Slot()] = states++;
  }
  if (states > kMaxExactStates)
    return Problem(P::Range, "an exact formula is for chains of up to " +
                                 std::to_string(kMaxExactStates) + " states; this one has " +
                                 std::to_string(states));

  ExactVariables exact(variable, options);
  if (auto problem = exact.Tie(definition.tied)) return *problem;

  // Every arc the measure reads, with its exact probability: the
  // propagation moves probability along every arc that is not a loop (a
  // loop's outflow and inflow cancel), the analysis only along arcs between
  // two states.
  const bool propagation = measure == StudyMeasure::Probability;
  std::vector<ExactArc> arcs;
  int64_t arcDegree = 0;
  for (const ArcEntry& a : network.Arcs()) {
    const int32_t from = nodeOfSlot[a.m_fromSlot], to = nodeOfSlot[a.m_toSlot];
    if (from == to) continue;
    if (!propagation && (stateOfSlot[a.m_fromSlot] < 0 || stateOfSlot[a.m_toSlot] < 0)) continue;
    ExactArc arc{from, to, Poly()};
    const std::string where = "the arc from " + Quoted(names[static_cast<size_t>(from)]) +
                              " to " + Quoted(names[static_cast<size_t>(to)]);
    if (a.m_arc.m_var.empty()) {
      if (!PolyOfDouble(a.m_arc.m_prob, arc.prob))
        return Problem(P::Measure, where + " has a probability that is not a number");
    } else if (const Poly* poly = exact.Find(a.m_arc.m_var)) {
      arc.prob = *poly;
    } else {
      return Problem(P::Tied, "for an exact formula, every variable is swept or tied: " + where +
                                  " takes " + Quoted(a.m_arc.m_var) +
                                  " (tie it to its value to keep it fixed)");
    }
    arcDegree = std::max(arcDegree, arc.prob.Degree());
    arcs.push_back(std::move(arc));
  }

  ExactFormula out;
  out.variable = variable;
  out.stateNames = study.StateNames();
  const std::vector<int32_t>& columnNodes = study.StateNodes();
  const int32_t nodeCount = static_cast<int32_t>(kinds.size());

  if (propagation) {
    const int64_t steps = definition.steps;
    if (steps * arcDegree > kMaxExactStepDegree)
      return Problem(P::Steps, "after " + std::to_string(steps) +
                                   " steps the formula would be a polynomial of degree " +
                                   std::to_string(steps * arcDegree) + ", more than " +
                                   std::to_string(kMaxExactStepDegree) + "; choose fewer steps");
    // The propagation's start and steps, in exact arithmetic: each node
    // keeps what its arcs do not take and receives what its predecessors'
    // arcs bring.
    StartingDistribution start;
    for (const int32_t kind : kinds) start.Count(kind);
    Poly share;
    if (start.AnyInitial())
      fmpq_poly_zero(share.p);
    else if (start.States() > 1)
      fmpq_poly_set_si(share.p, 1), fmpq_poly_scalar_div_si(share.p, share.p, start.States());
    else
      fmpq_poly_set_si(share.p, 1);
    std::vector<Poly> x(static_cast<size_t>(nodeCount)), next(x.size()), stay(x.size());
    for (int32_t k = 0; k < nodeCount; ++k) {
      if (IsInitialKind(kinds[static_cast<size_t>(k)]))
        fmpq_poly_set_si(x[static_cast<size_t>(k)].p, 1);
      else
        x[static_cast<size_t>(k)] = share;
      fmpq_poly_set_si(stay[static_cast<size_t>(k)].p, 1);
    }
    for (const ExactArc& a : arcs)
      fmpq_poly_sub(stay[static_cast<size_t>(a.from)].p, stay[static_cast<size_t>(a.from)].p, a.prob.p);
    Poly term;
    for (int64_t step = 0; step < steps; ++step) {
      if (Cancelled(cancel)) return Problem(P::Measure, "cancelled");
      for (int32_t k = 0; k < nodeCount; ++k)
        fmpq_poly_mul(next[static_cast<size_t>(k)].p, x[static_cast<size_t>(k)].p,
                      stay[static_cast<size_t>(k)].p);
      for (const ExactArc& a : arcs) {
        fmpq_poly_mul(term.p, x[static_cast<size_t>(a.from)].p, a.prob.p);
        fmpq_poly_add(next[static_cast<size_t>(a.to)].p, next[static_cast<size_t>(a.to)].p, term.p);
      }
      std::swap(x, next);
    }
    for (const int32_t node : columnNodes) out.values.push_back(FromPoly(x[static_cast<size_t>(node)]));
  } else {
    ExactChain c;
    c.n = states;
    c.rows.resize(static_cast<size_t>(states));
    c.leave.resize(static_cast<size_t>(states));
    c.successors.resize(static_cast<size_t>(states));
    c.predecessors.resize(static_cast<size_t>(states));
    for (const ExactArc& a : arcs) {
      const int32_t from = stateOfNode[static_cast<size_t>(a.from)];
      const int32_t to = stateOfNode[static_cast<size_t>(a.to)];
      auto& row = c.rows[static_cast<size_t>(from)];
      const auto it = std::find_if(row.begin(), row.end(), [&](const auto& e) { return e.first == to; });
      if (it == row.end())
        row.emplace_back(to, a.prob);
      else
        fmpq_poly_add(it->second.p, it->second.p, a.prob.p);
      fmpq_poly_add(c.leave[static_cast<size_t>(from)].p, c.leave[static_cast<size_t>(from)].p,
                    a.prob.p);
    }
    for (int32_t s = 0; s < states; ++s) {
      auto& row = c.rows[static_cast<size_t>(s)];
      std::erase_if(row, [](const auto& e) { return e.second.IsZero(); });
      for (const auto& [to, prob] : row) {
        c.successors[static_cast<size_t>(s)].push_back(to);
        c.predecessors[static_cast<size_t>(to)].push_back(s);
        if (prob.Degree() > 0) out.vanishing.push_back(FromPoly(prob));
      }
    }
    const auto stateNamed = [&](const std::string& name) {
      for (int32_t k = 0; k < nodeCount; ++k)
        if (stateOfNode[static_cast<size_t>(k)] >= 0 && names[static_cast<size_t>(k)] == name)
          return stateOfNode[static_cast<size_t>(k)];
      return -1;
    };
    if (Cancelled(cancel)) return Problem(P::Measure, "cancelled");
    std::optional<std::vector<RationalFunction>> values;
    try {
      if (measure == StudyMeasure::HittingProbability) {
        values = Hitting(c, stateNamed(definition.target));
      } else {
        bool notClosed = false;
        values = Absorption(c, stateNamed(definition.closedState), notClosed);
        if (notClosed)
          return Problem(P::Measure, Quoted(definition.closedState) +
                                         " is not in a closed class while every arc is there");
      }
    } catch (const SolveTooLarge& e) {
      return Problem(P::Measure, "the equations of the chain would have a determinant of degree up to " +
                                     std::to_string(e.degree) + ", more than " +
                                     std::to_string(kMaxExactSolveDegree) +
                                     "; the exact formula is for fewer states or lower powers");
    }
    if (!values) return Problem(P::Measure, "the equations of the chain have no single solution");
    for (const int32_t node : columnNodes)
      out.values.push_back((*values)[static_cast<size_t>(stateOfNode[static_cast<size_t>(node)])]);
    out.exceptions = VanishingText(out.vanishing, variable);
  }
  for (const RationalFunction& f : out.values) out.formulas.push_back(f.Text(variable));
  return out;
}
