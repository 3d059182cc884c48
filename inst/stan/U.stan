data {
  int N;
  int Ntq;
  int Ntd;
  int Ns;
  int Nsk;
  real Yq[N, Ntq];
  int Yd[N, Ntd];
  vector[Nsk] X[N];
}

parameters {
  // one intercept and one slope per outcome and predictor
  vector[Nsk] alpha[Ntq + Ntd];
  vector[Nsk] beta[Ntq + Ntd];
  vector<lower=0>[Ntq] sigma;
  vector<lower=1>[Ntq] nu;
}

model {
  // each observation of an outcome is scored once per predictor
  for (i in 1:N) {
    for (q in 1:Ntq) {
      // quantitative outcome q
      Yq[i, q] ~ student_t(nu[q], alpha[q] + rows_dot_product(X[i], beta[q]), sigma[q]);
    }
    // dichotomous outcome d is outcome Ntq + d
    for (d in 1:Ntd) {
      // Bernoulli-logit
      Yd[i, d] ~ bernoulli_logit(alpha[Ntq + d] + rows_dot_product(X[i], beta[Ntq + d]));
    }
  }

  // fixed wide priors
  nu ~ gamma(2, 0.1);
  sigma ~ cauchy(0, 5);
  for (t in 1:(Ntq + Ntd)) {
    beta[t] ~ student_t(1, 0, 10);
    alpha[t] ~ student_t(1, 0, 100);
  }
}
