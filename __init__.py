# Python started in the folder that holds this source tree, when the tree is
# named lpstage, imports the tree itself for `import lpstage`: it gives the
# package of python/lpstage, with the compiled part from the tree's build
# folder (build/python/lpstage), as an installed lpstage does.
import os as _os

__path__ = [_os.path.join(_os.path.dirname(__file__), "python", "lpstage"),
            _os.path.join(_os.path.dirname(__file__), "build", "python", "lpstage")]
with open(_os.path.join(__path__[0], "__init__.py"), encoding="utf-8") as _source:
    exec(compile(_source.read(), _source.name, "exec"))
del _source
