program P(a, b
