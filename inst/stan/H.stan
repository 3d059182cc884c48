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
  // scale and degrees of freedom of each quantitative outcome
  vector<lower=0>[Ntq] sigma;
  vector<lower=1>[Ntq] nu;
  vector[Ntq + Ntd] mu_alpha;
  vector<lower=0>[Ntq + Ntd] sigma_alpha;
  vector<lower=0>[Ntq + Ntd] tau_alpha;
  vector<lower=1>[Ntq + Ntd] nu_alpha;
  vector[Ntq + Ntd] mu_beta;
  vector<lower=0>[Ntq + Ntd] sigma_beta;
  vector<lower=0>[Ntq + Ntd] tau_beta;
  vector<lower=1>[Ntq + Ntd] nu_beta;
  vector[Nsk] za[Ntq + Ntd];
  vector[Nsk] zb[Ntq + Ntd];
}

transformed parameters {
  // per outcome and predictor, from the population and the innovations
  vector[Nsk] alpha[Ntq + Ntd];
  vector[Nsk] beta[Ntq + Ntd];
  // Student-t intercepts and slopes, as scale mixtures of normals
  for (t in 1:(Ntq + Ntd)) {
    alpha[t] = mu_alpha[t] + za[t] * sigma_alpha[t] / sqrt(tau_alpha[t]);
    beta[t] = mu_beta[t] + zb[t] * sigma_beta[t] / sqrt(tau_beta[t]);
  }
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

  // standard-normal innovations
  for (t in 1:(Ntq + Ntd)) {
    za[t] ~ normal(0, 1);
    zb[t] ~ normal(0, 1);
  }
  nu ~ gamma(2, 0.1);
  sigma ~ cauchy(0, 5);
  mu_beta ~ student_t(1, 0, 10);
  sigma_beta ~ cauchy(0, 5);
  nu_beta ~ gamma(2, 0.1);
  tau_beta ~ gamma(nu_beta / 2, nu_beta / 2);
  // the intercepts' population
  mu_alpha ~ student_t(1, 0, 100);
  sigma_alpha ~ cauchy(0, 5);
  nu_alpha ~ gamma(2, 0.1);
  tau_alpha ~ gamma(nu_alpha / 2, nu_alpha / 2);
}
