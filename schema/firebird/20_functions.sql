-- Functions that the system's Firebird statements call and Firebird 3 lacks.

set term ^ ;

-- substr(text, start, length): at most `length` characters from the 1-based `start`.
create function SUBSTR (S varchar(8191), P integer, N integer) returns varchar(8191)
as
begin
  return substring(S from P for N);
end^

set term ; ^
