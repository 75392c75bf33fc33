{ Builds a pie chart's rows in a client dataset and has the chart object draw them onto the
  clipboard; prints the drawn flag that ReDraw hands back through its out argument. }
program ChartRedraw;

var
  Cds: TClientDataSet;
  Chart: Variant;
  Drawn: Integer;
begin
  Cds := TClientDataSet.Create(nil);
  Cds.FieldDefs.Add('FChartType', ftString, 20);
  Cds.FieldDefs.Add('FlabelVisible', ftInteger, 0);
  Cds.FieldDefs.Add('FseriesNo', ftInteger, 0);
  Cds.FieldDefs.Add('Flabel', ftString, 80);
  Cds.FieldDefs.Add('FxSeriesContent', ftString, 30);
  Cds.FieldDefs.Add('fResult', ftFloat, 0);
  Cds.FieldDefs.Add('Fmark', ftInteger, 0);
  Cds.FieldDefs.Add('FmarkType', ftString, 30);
  Cds.FieldDefs.Add('FxSeriesType', ftString, 10);
  Cds.FieldDefs.Add('Fxh', ftInteger, 0);
  Cds.FieldDefs.Add('Fcxh', ftInteger, 0);
  Cds.CreateDataSet;
  Cds.Append;
  Cds.FieldByName('FChartType').AsString := '饼图';
  Cds.FieldByName('FlabelVisible').AsInteger := 4;
  Cds.FieldByName('FseriesNo').AsInteger := 1;
  Cds.FieldByName('Flabel').AsString := '流动资产';
  Cds.FieldByName('fResult').AsFloat := 60;
  Cds.Post;
  Cds.Append;
  Cds.FieldByName('FChartType').AsString := '饼图';
  Cds.FieldByName('FseriesNo').AsInteger := 1;
  Cds.FieldByName('Flabel').AsString := '固定资产';
  Cds.FieldByName('fResult').AsFloat := 40;
  Cds.Post;
  Chart := CreateOleObject('Pellow.CoChart');
  Drawn := 0;
  Chart.ReDraw(Cds.Data, Drawn);
  WriteLn(Drawn);
end.
