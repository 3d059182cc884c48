// Every line number the models store names the statement it stands for in
// the Stan program that inst/stan holds, and each declaration table lists
// that program's declarations, in order, with their sizes and bounds.
#include "models/model_h/model_H.hpp"
#include "models/model_u/model_U.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {

/** The lines of a program in inst/stan, without leading and trailing blanks. */
std::vector<std::string> program(const std::string& file) {
  std::ifstream in(std::string(TOLVARK_STAN_DIR) + "/" + file);
  // A file that cannot be opened records a failure but does not stop the test: the function goes
  // on and returns an empty vector, for which line_of then gives "(none)".
  EXPECT_TRUE(in.good()) << file;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Only spaces are trimmed, so a tab would stay and break an exact comparison. For "  int N;  "
    // first is 2 and last is 7, which gives a length of 6 and the text "int N;".
    const size_t first = line.find_first_not_of(' ');
    const size_t last = line.find_last_not_of(' ');
    // A blank line is stored as an empty string, not dropped, because a line's position in the
    // vector has to stay its line number minus one.
    lines.push_back(first == std::string::npos
                        ? ""
                        : line.substr(first, last - first + 1));
  }
  return lines;
}

/** Line `n` (1-based) of a program, or "(none)" past its end. */
std::string line_of(const std::vector<std::string>& lines, int n) {
  // The size is cast to int so that a zero or negative `n` is compared as signed and rejected
  // before `n - 1` is used as an index.
  return n >= 1 && n <= static_cast<int>(lines.size()) ? lines[n - 1]
                                                       : "(none)";
}

// One test case: a stored line number and the trimmed text expected at that line of `file`.
struct named_line {
  const char* file;
  const char* name;
  int line;
  const char* statement;
};

std::ostream& operator<<(std::ostream& os, const named_line& c) {
  return os << c.file << " " << c.name;
}

// These pointers serve both as file names and as identities: named_lines compares against `U` by
// address, so cases should be built from these constants and not from fresh literals.
const char* const U = "U.stan";
const char* const H = "H.stan";
// Expected text shared by the rows of both programs. The adjacent literals join into one string,
// which has to equal the whole trimmed line, spaces included.
const char* const student_t_u
    = "Yq[i, q] ~ student_t(nu[q], alpha[q] + rows_dot_product(X[i], "
      "beta[q]), sigma[q]);";
const char* const bernoulli_u
    = "Yd[i, d] ~ bernoulli_logit(alpha[Ntq + d] + rows_dot_product(X[i], "
      "beta[Ntq + d]));";

std::vector<named_line> named_lines() {
  namespace u = model_U_namespace::lines;
  namespace h = model_H_namespace::lines;
  std::vector<named_line> cases;
  // The data block is expected to read the same in both programs, so one set of rows covers both
  // and only the line numbers come from different tables.
  for (const char* file : {U, H}) {
    // This compares pointers, not text; it works because `file` is copied from `U` or `H` in the
    // loop's list.
    const tolvark::data_lines d = file == U ? u::data : h::data;
    cases.insert(cases.end(),
                 {{file, "data.N", d.N, "int N;"},
                  {file, "data.Ntq", d.Ntq, "int Ntq;"},
                  {file, "data.Ntd", d.Ntd, "int Ntd;"},
                  {file, "data.Ns", d.Ns, "int Ns;"},
                  {file, "data.Nsk", d.Nsk, "int Nsk;"},
                  {file, "data.Yq", d.Yq, "real Yq[N, Ntq];"},
                  {file, "data.Yd", d.Yd, "int Yd[N, Ntd];"},
                  {file, "data.X", d.X, "vector[Nsk] X[N];"}});
  }
  // The remaining statements differ between the programs, so each is paired by hand with the
  // constant that should point at it.
  cases.insert(
      cases.end(),
      {{U, "program_end", u::program_end, "}"},
       {U, "observations", u::observations, "for (i in 1:N) {"},
       {U, "quantitative_outcomes", u::quantitative_outcomes,
        "for (q in 1:Ntq) {"},
       {U, "quantitative_likelihood", u::quantitative_likelihood, student_t_u},
       {U, "dichotomous_outcomes", u::dichotomous_outcomes,
        "for (d in 1:Ntd) {"},
       {U, "dichotomous_likelihood", u::dichotomous_likelihood, bernoulli_u},
       {U, "nu_prior", u::nu_prior, "nu ~ gamma(2, 0.1);"},
       {U, "sigma_prior", u::sigma_prior, "sigma ~ cauchy(0, 5);"},
       {U, "outcome_priors", u::outcome_priors, "for (t in 1:(Ntq + Ntd)) {"},
       {U, "beta_prior", u::beta_prior, "beta[t] ~ student_t(1, 0, 10);"},
       {U, "alpha_prior", u::alpha_prior, "alpha[t] ~ student_t(1, 0, 100);"},
       {H, "program_end", h::program_end, "}"},
       {H, "transformed_outcomes", h::transformed_outcomes,
        "for (t in 1:(Ntq + Ntd)) {"},
       {H, "alpha_value", h::alpha_value,
        "alpha[t] = mu_alpha[t] + za[t] * sigma_alpha[t] / "
        "sqrt(tau_alpha[t]);"},
       {H, "beta_value", h::beta_value,
        "beta[t] = mu_beta[t] + zb[t] * sigma_beta[t] / sqrt(tau_beta[t]);"},
       {H, "observations", h::observations, "for (i in 1:N) {"},
       {H, "quantitative_likelihood", h::quantitative_likelihood, student_t_u},
       {H, "dichotomous_outcomes", h::dichotomous_outcomes,
        "for (d in 1:Ntd) {"},
       {H, "dichotomous_likelihood", h::dichotomous_likelihood, bernoulli_u},
       {H, "za_prior", h::za_prior, "za[t] ~ normal(0, 1);"},
       {H, "zb_prior", h::zb_prior, "zb[t] ~ normal(0, 1);"},
       {H, "nu_prior", h::nu_prior, "nu ~ gamma(2, 0.1);"},
       {H, "sigma_prior", h::sigma_prior, "sigma ~ cauchy(0, 5);"},
       {H, "mu_beta_prior", h::mu_beta_prior, "mu_beta ~ student_t(1, 0, 10);"},
       {H, "sigma_beta_prior", h::sigma_beta_prior,
        "sigma_beta ~ cauchy(0, 5);"},
       {H, "nu_beta_prior", h::nu_beta_prior, "nu_beta ~ gamma(2, 0.1);"},
       {H, "tau_beta_prior", h::tau_beta_prior,
        "tau_beta ~ gamma(nu_beta / 2, nu_beta / 2);"},
       {H, "mu_alpha_prior", h::mu_alpha_prior,
        "mu_alpha ~ student_t(1, 0, 100);"},
       {H, "sigma_alpha_prior", h::sigma_alpha_prior,
        "sigma_alpha ~ cauchy(0, 5);"},
       {H, "nu_alpha_prior", h::nu_alpha_prior, "nu_alpha ~ gamma(2, 0.1);"},
       {H, "tau_alpha_prior", h::tau_alpha_prior,
        "tau_alpha ~ gamma(nu_alpha / 2, nu_alpha / 2);"}});
  return cases;
}

class NamedStatementLine : public ::testing::TestWithParam<named_line> {};

TEST_P(NamedStatementLine, HoldsTheStatementItStandsFor) {
  const named_line& c = GetParam();
  // The program is read again for each case, which keeps the cases independent. A line number out
  // of range compares "(none)" with the statement and fails without reading past the vector.
  EXPECT_EQ(line_of(program(c.file), c.line), c.statement);
}

// Each row becomes a test of its own, so one wrong line number does not hide the others.
INSTANTIATE_TEST_SUITE_P(BothModels, NamedStatementLine,
                         ::testing::ValuesIn(named_lines()));

// The "}" expected for program_end also closes other blocks, so the text alone cannot tell which
// brace is meant. Fixing both the line count and the constant pins it to the last line.
TEST(StanProgram, ProgramEndIsItsLastLine) {
  EXPECT_EQ(program(U).size(), 41u);
  EXPECT_EQ(model_U_namespace::lines::program_end, 41);
  EXPECT_EQ(program(H).size(), 69u);
  EXPECT_EQ(model_H_namespace::lines::program_end, 69);
}

/** The Stan declaration a table row stands for, written out here. */
std::string declaration_text(const tolvark::declaration& d) {
  std::string bound = d.bound.present
                          ? "<lower=" + std::to_string(d.bound.value) + ">"
                          : "";
  // Sizes of vectors stand before the name, while the default case is an array of vectors whose
  // array size follows it. An unbounded quantitative row named "nu" gives "vector[Ntq] nu;".
  switch (d.size) {
    case tolvark::extent::quantitative:
      return "vector" + bound + "[Ntq] " + d.name + ";";
    case tolvark::extent::outcomes:
      return "vector" + bound + "[Ntq + Ntd] " + d.name + ";";
    default:
      return "vector" + bound + "[Nsk] " + d.name + "[Ntq + Ntd];";
  }
}

/**
 * The declarations of a block, in order: the lines between `opening` and
 * the next "}" that are statements but not assignments.
 */
std::vector<int> block_declarations(const std::vector<std::string>& lines,
                                    const std::string& opening) {
  std::vector<int> found;
  size_t n = 0;
  // If `opening` is missing, n stops at the size, the next loop does not run and the result is
  // empty, which the caller's size check reports unless its table is empty too.
  while (n < lines.size() && lines[n] != opening)
    ++n;
  for (++n; n < lines.size() && lines[n] != "}"; ++n)
    if (!lines[n].empty() && lines[n].compare(0, 2, "//") != 0
        && lines[n].find(';') != std::string::npos
        && lines[n].find(" = ") == std::string::npos)
      found.push_back(static_cast<int>(n) + 1);
  return found;
}

template <size_t N>
void expect_table_is_block(const std::array<tolvark::declaration, N>& table,
                           const std::vector<std::string>& lines,
                           const std::string& opening) {
  const std::vector<int> declared = block_declarations(lines, opening);
  // This has to be fatal, since the loop below indexes `declared` up to N. It leaves only this
  // helper, so the caller still checks its next table.
  ASSERT_EQ(declared.size(), N);
  for (size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(table[i].name);
    EXPECT_EQ(table[i].line, declared[i]);
    // The line number alone would miss a wrong name, size or bound, so the row is also rendered as
    // Stan text and compared with the program.
    EXPECT_EQ(line_of(lines, table[i].line), declaration_text(table[i]));
  }
}

TEST(DeclarationTable, ModelUListsTheParametersOfUStan) {
  const std::vector<std::string> u = program(U);
  // The opening is matched against the whole line, so "parameters {" does not stop at "transformed
  // parameters {".
  expect_table_is_block(model_U_namespace::parameters::table(), u,
                        "parameters {");
  expect_table_is_block(model_U_namespace::transformed::table(), u,
                        "transformed parameters {");
}

TEST(DeclarationTable, ModelHListsTheParametersOfHStan) {
  const std::vector<std::string> h = program(H);
  expect_table_is_block(model_H_namespace::parameters::table(), h,
                        "parameters {");
  expect_table_is_block(model_H_namespace::transformed::table(), h,
                        "transformed parameters {");
}

}  // namespace
