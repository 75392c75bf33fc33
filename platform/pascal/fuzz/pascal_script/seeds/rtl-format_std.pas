program format_std;
{ Format and FormatFloat cases that Free Pascal formats the same way. }
uses SysUtils;
begin
  WriteLn(Format('%d|%5d|%-5d|%.4d|%x|%X|%.4x', [7, 7, 7, 7, 255, 255, 255]));
  WriteLn(Format('%d|%d', [-15, 0]));
  WriteLn(Format('%s|%6s|%-6s|%.2s', ['abc', 'abc', 'abc', 'abc']));
  WriteLn(Format('%f|%.0f|%.1f|%.3f|%10.2f|%-10.2f|', [1.005, 2.5, 0.05, 3.14159, -2.5, 2.5]));
  WriteLn(Format('%n|%.0n|%.3n', [1234567.891, 9876543.21, 0.5]));
  WriteLn(Format('%g|%g|%g|%g|%.3g', [0.5, 100.0, 1e-5, 123456789012.0, 2.71828]));
  WriteLn(Format('%.3e|%.1e|%.6e', [1234.5, 0.000123, -5.0]));
  WriteLn(Format('%2:s %1:s %0:s', ['a', 'b', 'c']));
  WriteLn(Format('%*d|%-*d|', [6, 42, 6, 42]));
  WriteLn(Format('100%%', []));
  WriteLn(FormatFloat('0.00', 3.14159), ' ', FormatFloat('0.00', 2.675), ' ', FormatFloat('0.00', -0.004));
  WriteLn(FormatFloat('#,##0.00', 1234567.891), ' ', FormatFloat('#,##0', 999), ' ', FormatFloat('#,##0', 1000));
  WriteLn(FormatFloat('0.###', 2.5), ' ', FormatFloat('0.###', 2.12345), ' ', FormatFloat('#.##', 0.25));
  WriteLn(FormatFloat('000000', 42), ' ', FormatFloat('0', 2.5), ' ', FormatFloat('0', 3.5));
  WriteLn(FormatFloat('0.00E+00', 12345.678), ' ', FormatFloat('0.0E+0', 0.00012));
  WriteLn(FormatFloat('0.0;(0.0)', -12.34), ' ', FormatFloat('0.0;(0.0);"nil"', 0), ' ', FormatFloat('0.0;-0.0;"nil"', 5));
  WriteLn(FormatFloat('"Total: "#,##0.00', 1234.5));
  WriteLn(FormatFloat('0.00%', 12.345));
end.
